// SPDX-License-Identifier: Apache-2.0

// Each of the ten width conversions over the cells of a large drawn table (24,000 cells of mixed
// Japanese text), with an event pump that does nothing: the cost of the conversions themselves
// and of calling the pump once per table entry per cell.
#include "zenHanUtil/zenhanutil.h"

#include <array>
#include <benchmark/benchmark.h>
#include <string>
#include <vector>

namespace {

constexpr std::size_t kCells = 24000;

// Texts as they stand in drawn tables: part names, sizes, quantities, remarks; full and half
// width mixed, some cells empty.
const std::array<std::u16string_view, 12> kTemplates{
    u"ボルト Ｍ１２×５０",         u"ﾅｯﾄ M12 ｽﾃﾝﾚｽ", u"鋼板 ｔ＝９ ＳＳ４００",
    u"ガスケット（ＪＩＳ１０Ｋ）", u"ﾊﾟｲﾌﾟ 50A SGP", u"",
    u"配管支持金具 ﾀｲﾌﾟＢ",        u"数量：１２ 個", u"フランジ 100A 10K",
    u"「注記」図面番号 ABC-1234",  u"ﾎﾞﾙﾄ･ﾅｯﾄ ｾｯﾄ",  u"￥１，２００ 税込",
};

std::vector<std::u16string> makeCells() {
    std::vector<std::u16string> cells;
    cells.reserve(kCells);
    for (std::size_t i = 0; i < kCells; ++i) {
        std::u16string cell(kTemplates[i % kTemplates.size()]);
        if (!cell.empty() && i % 3 == 0) {
            // Row numbers, so that not every cell is one of a dozen strings.
            for (char c : std::to_string(i)) {
                cell.push_back(static_cast<char16_t>(c));
            }
        }
        cells.push_back(std::move(cell));
    }
    return cells;
}

void convertCells(benchmark::State& state, zenHanUtil::Conversion conversion) {
    const std::vector<std::u16string> source = makeCells();
    std::vector<std::u16string> cells;
    std::size_t pumps = 0;
    const zenHanUtil::EventPump pump = [&pumps] { benchmark::DoNotOptimize(++pumps); };
    for (auto _ : state) {
        state.PauseTiming();
        cells = source;
        state.ResumeTiming();
        for (std::u16string& cell : cells) {
            zenHanUtil::convert(conversion, cell, pump);
        }
        benchmark::ClobberMemory();
    }
    state.counters["cells"] = static_cast<double>(kCells);
    state.counters["ns/cell"] =
        benchmark::Counter(static_cast<double>(state.iterations() * kCells),
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void registerAll() {
    for (zenHanUtil::Conversion c : zenHanUtil::AllConversions) {
        const std::u8string_view name = zenHanUtil::conversionName(c);
        benchmark::RegisterBenchmark(
            ("Convert24000Cells/" + std::string(name.begin(), name.end())).c_str(),
            [c](benchmark::State& state) { convertCells(state, c); })
            ->Unit(benchmark::kMillisecond);
    }
}

const int kRegistered = (registerAll(), 0);

} // namespace
