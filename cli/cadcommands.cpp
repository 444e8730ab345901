// SPDX-License-Identifier: Apache-2.0

#include "cli/cadcommands.h"

#include "app/tncadvnxform.h"
#include "cadlink/com/comautomation.h"
#include "cadlink/com/userwindows.h"
#include "cadlink/utf8.h"
#include "cli/command.h"
#include "cli/tablecommands.h"
#include "cli/tableoutput.h"

#include <algorithm>
#include <ostream>
#include <string_view>
#include <utility>

namespace cli {

namespace {

// The exit status of an acquisition or update the CAD could not complete.
constexpr int kExitCadFailure = kExitFailure;

struct CadOptions {
    std::string edits;
    std::string tolerance = "0.1";
    bool json = false;
};

// Options are checked against `apply`: --json passes only for extract and -o is refused only for
// apply. For the other command each falls through to "unknown option", as does any other word
// starting with '-'. A lone "-" counts as a positional argument.
CadOptions parseCadOptions(const std::vector<std::string>& args, bool apply) {
    CadOptions options;
    std::vector<std::string> positional;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        // --cad is what routed the command here, so it is skipped wherever it stands among the
        // arguments.
        if (a == "--cad") {
            continue;
        }
        if (a == "--tolerance") {
            // The argument after --tolerance is taken whatever it looks like, so "--tolerance
            // --json" sets the tolerance to "--json". The value is not checked as a number here;
            // the form reads it from Edit1Text.
            if (i + 1 >= args.size()) {
                throw UsageError(a + " needs a value");
            }
            options.tolerance = args[++i];
        } else if (a == "--json" && !apply) {
            options.json = true;
        } else if (a == "--window" || a == "--crossing") {
            throw UsageError("with --cad the table is picked in the CAD's window; " + a +
                             " is for DXF drawings");
        } else if (a == "-o" && apply) {
            throw UsageError("with --cad the CAD keeps and saves the drawing; -o is for DXF "
                             "drawings");
        } else if (!a.empty() && a[0] == '-' && a != "-") {
            throw UsageError("unknown option " + a);
        } else {
            positional.push_back(a);
        }
    }
    // extract takes no positional argument and apply exactly one; for example "apply --cad a.tsv
    // b.tsv" leaves two and fails.
    if (positional.size() != (apply ? 1u : 0u)) {
        throw UsageError(apply ? "apply --cad takes one EDITS.tsv"
                               : "extract --cad takes no drawing: the table is picked in the CAD");
    }
    if (apply) {
        options.edits = positional[0];
    }
    return options;
}

// The running CAD and the form that talks to it, for one command. The apartment is entered
// first and left last, after every COM object of the command is gone.
class CadSession {
public:
    // AttachCad runs in the body, once every member exists. A tolerance that is not UTF-8 makes
    // utf16FromUtf8 throw InvalidUtf8, which guardedCad does not catch.
    CadSession(const CadOptions& options, std::ostream& err) : host(err), form(host) {
        form.AttachCad(m_server, m_windows);
        form.Edit1Text = cadlink::utf16FromUtf8(options.tolerance);
    }

    // Throws UsageError when no CAD is running (or none is known on this machine).
    void requireRunningCad() {
        bool running = false;
        try {
            // A CadError here means the CAD's server is not known at all. It becomes a UsageError,
            // so the user gets exit 2 and the synopsis, not the CAD-failure status.
            running = m_server.IsCadRunning();
        } catch (const cadlink::CadError& e) {
            throw UsageError(std::string("no CAD is known on this machine: ") + e.what());
        }
        if (!running) {
            throw UsageError("no CAD is running: start the CAD, open the drawing and try again");
        }
    }

private:
    // The declaration order, not the initializer list, sets the construction order. These three
    // are declared before host and form, so they are built first and destroyed after the form is
    // gone.
    cadlink::com::ComApartment m_apartment;
    cadlink::com::ComCadServer m_server;
    cadlink::com::UserWindows m_windows;

public:
    // host and form are public so the commands can reach session.form and pass session.host to
    // pasteAndUpdate.
    CliHost host;
    app::TncadVNXForm form;
};

// UsageError gives its message, the synopsis of extract or apply (chosen by comparing `command`
// with "apply") and exit 2. CadError gives exit 1. Any other exception passes up to the caller.
template <typename Body>
int guardedCad(const char* command, std::ostream& err, Body&& body) {
    try {
        return body();
    } catch (const UsageError& e) {
        err << "verinox-cli " << command << ": " << e.what() << '\n'
            << "usage: verinox-cli "
            << (std::string_view(command) == "apply" ? kApplyCadSynopsis : kExtractCadSynopsis)
            << '\n';
        return kExitUsage;
    } catch (const cadlink::CadError& e) {
        err << "verinox-cli " << command << ": the CAD failed: " << e.what() << '\n';
        return kExitCadFailure;
    }
}

} // namespace

bool hasCadOption(const std::vector<std::string>& args) {
    // The whole argument list is searched, so --cad counts in any position, even after the edits
    // file.
    return std::find(args.begin(), args.end(), "--cad") != args.end();
}

int runExtractCad(const std::vector<std::string>& args, std::istream&, std::ostream& out,
                  std::ostream& err) {
    if (wantsHelp(args)) {
        out << "usage: verinox-cli " << kExtractCadSynopsis << '\n';
        return kExitOk;
    }
    return guardedCad("extract", err, [&] {
        // Without the DXF backend, main sends extract here directly, so a command line without
        // --cad can arrive and is refused.
        if (!hasCadOption(args)) {
            throw UsageError("this build reads no DXF drawings: give --cad");
        }
        const CadOptions options = parseCadOptions(args, false);
        CadSession session(options, err);
        session.requireRunningCad();
        // Button1Click runs only after the running check, so the acquisition always meets a live
        // CAD.
        session.form.Button1Click();
        if (options.json) {
            writeJson(session.form, session.form.Caption, out);
        } else {
            writeTsv(session.form.StringGrid1, out);
        }
        // The stream's state after writing decides the status: a failed write gives exit 1 even
        // though the table was read.
        return out ? kExitOk : kExitFailure;
    });
}

int runApplyCad(const std::vector<std::string>& args, std::istream&, std::ostream& out,
                std::ostream& err) {
    if (wantsHelp(args)) {
        out << "usage: verinox-cli " << kApplyCadSynopsis << '\n';
        return kExitOk;
    }
    return guardedCad("apply", err, [&] {
        if (!hasCadOption(args)) {
            throw UsageError("this build reads no DXF drawings: give --cad");
        }
        const CadOptions options = parseCadOptions(args, true);
        // The edits file is read before the session is created, so an error in reading it comes
        // before any COM work.
        std::u16string edits = readEdits(options.edits);
        CadSession session(options, err);
        session.requireRunningCad();
        app::TncadVNXForm& form = session.form;
        form.Button1Click();
        pasteAndUpdate(form, session.host, std::move(edits), out);
        if (!out) {
            return kExitFailure;
        }
        // Any cell the update could not write makes the status kExitCellFailures; the results
        // already went to `out`.
        return form.LastUpdate.failed > 0 ? kExitCellFailures : kExitOk;
    });
}

} // namespace cli
