// SPDX-License-Identifier: Apache-2.0

#include "cli/command.h"
#include "cli/convertcommand.h"
#include "cli/tablecommands.h"
#ifdef _WIN32
#include "cli/cadcommands.h"

#include <cstdio>
#include <fcntl.h>
#include <io.h>
#endif

#include <array>
#include <exception>
#include <iostream>
#include <string>
#include <string_view>
#include <vector>

namespace {

struct Subcommand {
    std::string_view name;
    std::string_view synopsis;
    cli::CommandFn run;
};

// Every subcommand of verinox-cli; `verinox-cli NAME ARGS...` runs the one called NAME.
constexpr std::array kSubcommands{
#ifdef VERINOX_WITH_DXF
    Subcommand{"extract", cli::kExtractSynopsis, &cli::runExtract},
    Subcommand{"apply", cli::kApplySynopsis, &cli::runApply},
#else
    // Without the DXF backend only the running CAD can be read.
    Subcommand{"extract", cli::kExtractCadSynopsis, &cli::runExtractCad},
    Subcommand{"apply", cli::kApplyCadSynopsis, &cli::runApplyCad},
#endif
    Subcommand{"convert", cli::kConvertSynopsis, &cli::runConvert},
};

void printUsage(std::ostream& os) {
    os << "usage: verinox-cli COMMAND [ARGS...]\n"
          "       verinox-cli --help | --version\n"
          "commands:\n";
    for (const Subcommand& sub : kSubcommands) {
        os << "  " << sub.synopsis << '\n';
    }
#if defined(_WIN32) && defined(VERINOX_WITH_DXF)
    os << "  " << cli::kExtractCadSynopsis << '\n' << "  " << cli::kApplyCadSynopsis << '\n';
#endif
}

} // namespace

int main(int argc, char** argv) {
#ifdef _WIN32
    // The output is the same bytes as elsewhere: rows of tab-separated text end in CR LF
    // already, and a text stream would turn every LF into another CR LF.
    _setmode(_fileno(stdout), _O_BINARY);
    _setmode(_fileno(stdin), _O_BINARY);
#endif
    const std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + argc);
    if (args.empty()) {
        printUsage(std::cerr);
        return cli::kExitUsage;
    }
    const std::string& first = args.front();
    if (first == "--help" || first == "-h") {
        printUsage(std::cout);
        return cli::kExitOk;
    }
    if (first == "--version") {
        std::cout << "verinox-cli " << VERINOX_VERSION << '\n';
        return cli::kExitOk;
    }
    for (const Subcommand& sub : kSubcommands) {
        if (sub.name == first) {
            const std::vector<std::string> rest(args.begin() + 1, args.end());
            try {
                return sub.run(rest, std::cin, std::cout, std::cerr);
            } catch (const std::exception& e) {
                std::cerr << "verinox-cli " << sub.name << ": " << e.what() << '\n';
                return cli::kExitFailure;
            }
        }
    }
    std::cerr << "verinox-cli: unknown command \"" << first << "\"\n";
    printUsage(std::cerr);
    return cli::kExitUsage;
}
