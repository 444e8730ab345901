// SPDX-License-Identifier: Apache-2.0

#include "cli/tablecommands.h"

#include "app/headlesshost.h"
#include "app/tncadvnxform.h"
#include "cadlink/dxf/drawingsession.h"
#include "cadlink/dxf/sessionwindows.h"
#include "cadlink/utf8.h"
#include "cli/command.h"
#include "cli/tableoutput.h"
#include "drawing/dxferror.h"
#ifdef _WIN32
#include "cli/cadcommands.h"
#endif

#include <array>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <utility>

namespace cli {

namespace {

// mode All with an empty rect stands for "no rectangle given". An empty `layout` means the
// session's own space is used.
struct TableOptions {
    std::string drawing;
    std::string edits;
    std::optional<std::string> output;
    drawing::PickMode mode = drawing::PickMode::All;
    drawing::PickRect rect{{}, {}};
    std::string tolerance = "0.1";
    bool json = false;
    bool mtext = false;
    bool blocks = false;
    std::optional<std::string> layout;
};

double parseNumber(std::string_view text, std::string_view what) {
    double value = 0;
    // The whole text must be consumed and the value must be finite. So "1e3" passes, while "1.5x",
    // " 1", "+1" and "inf" all fail.
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || end != text.data() + text.size() || !std::isfinite(value)) {
        throw UsageError(std::string(what) + ": \"" + std::string(text) + "\" is not a number");
    }
    return value;
}

drawing::PickRect parseRect(const std::string& text, std::string_view option) {
    std::array<double, 4> v{};
    std::size_t start = 0;
    for (std::size_t i = 0; i < 4; ++i) {
        const std::size_t comma = text.find(',', start);
        // Each of the first three numbers must end at a comma, and the fourth must have none.
        // "1,2,3" fails at i = 2, because no comma follows 3. "1,2,3,4,5" fails at i = 3, because
        // a comma follows 4.
        if ((i < 3) == (comma == std::string::npos)) {
            throw UsageError(std::string(option) + " takes X1,Y1,X2,Y2");
        }
        const std::size_t end = i < 3 ? comma : text.size();
        v[i] = parseNumber(std::string_view(text).substr(start, end - start), option);
        start = end + 1;
    }
    // Both corners lie in the plane z = 0.
    return drawing::PickRect({v[0], v[1], 0}, {v[2], v[3], 0});
}

TableOptions parseOptions(const std::vector<std::string>& args, bool apply) {
    TableOptions options;
    std::vector<std::string> positional;
    bool haveRect = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        // value() advances i past the option's argument, so that argument is never taken as
        // positional. An option in the last place throws.
        auto value = [&]() -> const std::string& {
            if (i + 1 >= args.size()) {
                throw UsageError(a + " needs a value");
            }
            return args[++i];
        };
        if (a == "--window" || a == "--crossing") {
            // A second --window or --crossing is refused, whichever came first.
            if (haveRect) {
                throw UsageError("give either --window or --crossing, once");
            }
            haveRect = true;
            options.mode =
                a == "--window" ? drawing::PickMode::Window : drawing::PickMode::Crossing;
            options.rect = parseRect(value(), a);
        } else if (a == "--tolerance") {
            options.tolerance = value();
        } else if (a == "--mtext") {
            options.mtext = true;
        } else if (a == "--blocks") {
            options.blocks = true;
        } else if (a == "--layout") {
            options.layout = value();
        } else if (a == "--json" && !apply) {
            options.json = true;
        } else if (a == "-o" && apply) {
            options.output = value();
        } else if (a == "--cad") {
            // On Windows a --cad command line never gets here (see runExtract).
            throw UsageError("--cad works on Windows only, with the CAD running there; here "
                             "give a DXF drawing");
        } else if (!a.empty() && a[0] == '-' && a != "-") {
            throw UsageError("unknown option " + a);
        } else {
            positional.push_back(a);
        }
    }
    // extract takes the drawing only; apply takes the drawing, then the edits file.
    const std::size_t wanted = apply ? 2 : 1;
    if (positional.size() != wanted) {
        throw UsageError(apply ? "apply takes DRAWING.dxf and EDITS.tsv"
                               : "extract takes one DRAWING.dxf");
    }
    options.drawing = positional[0];
    if (apply) {
        options.edits = positional[1];
    }
    return options;
}

std::string hexHandle(std::int64_t handle) {
    char buffer[17];
    // to_chars writes lowercase hex with a leading '-' for negatives. 17 chars hold the widest
    // case, '-' plus 16 digits. On failure the text is empty. Example: 255 becomes "ff", then
    // "FF".
    const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, handle, 16);
    std::string text(buffer, ec == std::errc() ? end : buffer);
    for (char& c : text) {
        c = (c >= 'a' && c <= 'f') ? static_cast<char>(c - 'a' + 'A') : c;
    }
    return text;
}

// One line on err for each handle reading the drawing repaired: what a save will write.
void tellRepairs(const char* command, const drawing::Document& document, std::ostream& err) {
    for (const drawing::Document::HandleRepair& repair : document.handleRepairs()) {
        err << "verinox-cli " << command << ": " << document.name() << ':' << repair.line
            << ": repaired a duplicate handle: " << repair.type << ' ' << hexHandle(repair.from)
            << " is now " << hexHandle(repair.to) << " (written when the drawing is saved)\n";
    }
}

// The space of the layout called name ("Model" for model space; names compare as a CAD does,
// ignoring ASCII case); a UsageError naming the layouts there are when there is none.
drawing::Document::Space spaceNamed(const drawing::Document& document, const std::string& name) {
    // Only ASCII letters are folded; other characters must match exactly.
    auto folded = [](std::u16string text) {
        for (char16_t& c : text) {
            if (c >= u'a' && c <= u'z') {
                c = static_cast<char16_t>(c - u'a' + u'A');
            }
        }
        return text;
    };
    const std::u16string wanted = folded(cadlink::utf16FromUtf8(name));
    // "model" in any ASCII case is checked first and returns the default Space, so a layout of
    // that name can never be picked.
    if (wanted == u"MODEL") {
        return {};
    }
    std::string known = "Model";
    // `known` gathers every layout's name in document order, so a failed lookup lists them all in
    // its message.
    for (const drawing::Document::Layout& layout : document.layouts()) {
        if (folded(layout.name) == wanted) {
            return layout.space;
        }
        known += ", " + cadlink::utf8FromUtf16(layout.name);
    }
    throw UsageError("the drawing has no layout \"" + name + "\" (its layouts: " + known + ")");
}

// One acquisition of a drawing file, as "取得" makes it with the options' pick.
class Acquisition {
public:
    // The constructor performs the whole acquisition; a constructed Acquisition already has the
    // table in form.StringGrid1. Members are declared host, session, form, m_pick, m_windows, so
    // m_windows can take the already-built session.
    Acquisition(const char* command, const TableOptions& options, std::ostream& err)
        : host(err), form(host), m_pick(options.mode, options.rect), m_windows(session) {
        // The command ends long before anyone could rewrite the drawing in place; its own
        // save replaces the file by rename, which leaves the mapped bytes alone.
        session.Open(options.drawing, drawing::FileAccess::Map);
        // Repairs are reported before the layout lookup, so they appear even when --layout names
        // no layout.
        tellRepairs(command, session.Document(), err);
        if (options.layout) {
            session.SetSpace(spaceNamed(session.Document(), *options.layout));
        }
        // The session holds a pointer to m_pick, which lives exactly as long as the session.
        session.SetPickProvider(&m_pick);
        session.SetMTextCells(options.mtext);
        session.SetBlocks(options.blocks);
        form.AttachCad(session, m_windows);
        form.Edit1Text = cadlink::utf16FromUtf8(options.tolerance);
        // The tolerance and the pick are both set before Button1Click, which reads them.
        form.Button1Click();
    }

    CliHost host;
    cadlink::dxf::DrawingSession session;
    app::TncadVNXForm form;

private:
    cadlink::dxf::RectanglePick m_pick;
    // The drawing's window, as the window link finds it; it has no screen here.
    cadlink::dxf::SessionWindows m_windows;
};

template <typename Body>
int guarded(const char* command, std::ostream& err, Body&& body) {
    // The exit statuses are: UsageError 2 with the synopsis; SaveError 1; DxfError, CadError and
    // filesystem_error 2, with their message only.
    try {
        return body();
    } catch (const UsageError& e) {
        err << "verinox-cli " << command << ": " << e.what() << '\n'
            << "usage: verinox-cli "
            << (std::string_view(command) == "apply" ? kApplySynopsis : kExtractSynopsis) << '\n';
        return kExitUsage;
    } catch (const drawing::SaveError& e) {
        err << "verinox-cli " << command << ": " << e.what() << '\n';
        return kExitFailure;
    } catch (const drawing::DxfError& e) {
        err << "verinox-cli " << command << ": " << e.what() << '\n';
        return kExitUsage;
    } catch (const cadlink::CadError& e) {
        // The drawing's own data could not be read while acquiring.
        err << "verinox-cli " << command << ": " << e.what() << '\n';
        return kExitUsage;
    } catch (const std::filesystem::filesystem_error& e) {
        err << "verinox-cli " << command << ": " << e.what() << '\n';
        return kExitUsage;
    }
}

} // namespace

int runExtract(const std::vector<std::string>& args, [[maybe_unused]] std::istream& in,
               std::ostream& out, std::ostream& err) {
#ifdef _WIN32
    // On Windows --cad is checked before --help, so the CAD command prints its own help.
    if (hasCadOption(args)) {
        return runExtractCad(args, in, out, err);
    }
#endif
    if (wantsHelp(args)) {
        out << "usage: verinox-cli " << kExtractSynopsis << '\n';
        return kExitOk;
    }
    return guarded("extract", err, [&] {
        const TableOptions options = parseOptions(args, false);
        Acquisition acquisition("extract", options, err);
        if (options.json) {
            writeJson(acquisition.form, acquisition.form.Caption, out);
        } else {
            // With --mtext, writeTsv is told the cells came from MText.
            writeTsv(acquisition.form.StringGrid1, out, options.mtext);
        }
        return out ? kExitOk : kExitFailure;
    });
}

int runApply(const std::vector<std::string>& args, [[maybe_unused]] std::istream& in,
             std::ostream& out, std::ostream& err) {
#ifdef _WIN32
    if (hasCadOption(args)) {
        return runApplyCad(args, in, out, err);
    }
#endif
    if (wantsHelp(args)) {
        out << "usage: verinox-cli " << kApplySynopsis << '\n';
        return kExitOk;
    }
    return guarded("apply", err, [&] {
        const TableOptions options = parseOptions(args, true);
        // The edits are read before the drawing is opened, so a bad edits file fails without
        // mapping the drawing.
        std::u16string edits = readEdits(options.edits);
        Acquisition acquisition("apply", options, err);
        // The table is read: from here the update reads only its own texts, and the save
        // writes the rest of the file as it runs through it.
        acquisition.session.Document().releaseFilePages();
        app::TncadVNXForm& form = acquisition.form;
        pasteAndUpdate(form, acquisition.host, std::move(edits), out, options.mtext);
        // With -o the result is always written to that path. Without it, the drawing is rewritten
        // only when the update changed something.
        if (options.output) {
            acquisition.session.SaveAs(*options.output);
        } else if (acquisition.session.Document().isModified()) {
            acquisition.session.Save();
        }
        if (!out) {
            return kExitFailure;
        }
        // The cell failures count only after the save, so the changed cells are kept even when the
        // status is kExitCellFailures.
        return form.LastUpdate.failed > 0 ? kExitCellFailures : kExitOk;
    });
}

} // namespace cli
