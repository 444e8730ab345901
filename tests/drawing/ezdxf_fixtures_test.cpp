// SPDX-License-Identifier: Apache-2.0

// Drawings written by ezdxf (made at test time by make_fixtures.py): read, written back,
// edited, and the result checked by ezdxf as an outside reader.

#include "drawing/document.h"
#include "drawing/textview.h"
#include "testsupport.h"

#include <gtest/gtest.h>
#include <sstream>

namespace drawing {
namespace {

namespace fs = std::filesystem;

class EzdxfFixtures : public ::testing::Test {
protected:
    // Generates the fixtures into the scratch directory. The script prints one file name per line,
    // and all seven files must come out.
    void SetUp() override {
        REQUIRE_EZDXF();
        std::string listing;
        ASSERT_EQ(testing::runPythonScript("make_fixtures.py", {m_dir.path().string()}, listing), 0)
            << listing;
        std::istringstream names(listing);
        for (std::string name; std::getline(names, name);) {
            m_files.push_back(m_dir / name);
        }
        ASSERT_EQ(m_files.size(), 7u) << listing;
    }

    // A scratch directory per test holds the fixtures and the edited copies written next to them.
    testing::ScratchDir m_dir;
    std::vector<fs::path> m_files;
};

// Writes a handle as uppercase hex with no leading zeros, the form used in the expectations file.
std::string hex(std::int64_t handle) {
    std::ostringstream out;
    out << std::hex << std::uppercase << handle;
    return out.str();
}

// Converts UTF-16 to UTF-8. A high surrogate followed by another unit is combined first: D83D DE00
// gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600, written as the four bytes F0 9F 98 80.
std::string utf8(const std::u16string& text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        std::uint32_t c = text[i];
        // A high surrogate in the last position is not combined and is written on its own as three
        // bytes.
        if (c >= 0xD800 && c < 0xDC00 && i + 1 < text.size()) {
            c = 0x10000 + ((c - 0xD800) << 10) + (text[++i] - 0xDC00u);
        }
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else if (c < 0x800) {
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            out += static_cast<char>(0xE0 | (c >> 12));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | (c >> 18));
            out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return out;
}

TEST_F(EzdxfFixtures, ComeBackByteIdenticalAndReadAsEzdxfReadsThem) {
    for (const fs::path& file : m_files) {
        SCOPED_TRACE(file.filename().string());
        const Document document = Document::open(file);
        // The round trip must match the file on disk byte for byte.
        EXPECT_TRUE(document.toBytes() == testing::readFile(file));
        std::string expected;
        ASSERT_EQ(testing::runPythonScript("ezdxf_dump.py", {file.string()}, expected), 0)
            << expected;
        // The model-space dump of this document must equal the one ezdxf_dump.py prints for the
        // same file.
        EXPECT_EQ(testing::dumpModelSpace(document), expected);
    }
}

TEST_F(EzdxfFixtures, EditsReadBackInEzdxf) {
    // Characters inside and outside each code page, and a line break and a caret.
    const std::u16string newValue = u"更新 ①髙 ~\\ Ωü€ \U0001F600";
    for (const fs::path& file : m_files) {
        SCOPED_TRACE(file.filename().string());
        Document document = Document::open(file);
        std::vector<EntityId> texts;
        for (EntityId id : document.modelSpaceEntities()) {
            if (document.entity(id).typeName() == "TEXT") {
                texts.push_back(id);
            }
        }
        // Each fixture holds five TEXTs in model space. The edits below rely on the positions
        // noted beside them.
        ASSERT_EQ(texts.size(), 5u);
        const std::int64_t seedBefore = document.handleSeed();

        document.setTextValue(texts[0], newValue);
        document.erase(texts[1]);
        const EntityId copy = document.duplicate(texts[2]); // middle-center
        document.setTextValue(copy, u"copy");
        document.setAlignmentPoint(copy, {30.0, -25.0, 0.0});
        const EntityId leftCopy = document.duplicate(texts[0]); // left-aligned
        document.setInsertionPoint(leftCopy, {31.5, -26.0, 0.0});
        const EntityId ownedCopy = document.duplicate(texts[4]); // xdictionary and xdata

        const std::int64_t copyHandle = document.entity(copy).handle();
        // New handles never fall below the seed that was read from the file.
        EXPECT_GE(copyHandle, seedBefore);
        // The copy with xdictionary and xdata is made last, so the seed ends exactly one past its
        // handle.
        EXPECT_EQ(document.handleSeed(), document.entity(ownedCopy).handle() + 1);
        const fs::path edited = m_dir / ("edited-" + file.filename().string());
        document.save(edited);

        std::ostringstream expect;
        // Each line is an expectation that ezdxf_check_edits.py compares between the original file
        // and the edited one.
        expect << "text " << hex(document.entity(texts[0]).handle()) << " " << utf8(newValue)
               << "\n"
               << "gone " << hex(Document::open(file).entity(texts[1]).handle()) << "\n"
               << "new " << hex(copyHandle) << "\ntext " << hex(copyHandle) << " copy\n"
               << "at " << hex(copyHandle) << " 30 -25\n"
               << "new " << hex(document.entity(leftCopy).handle()) << "\n"
               << "at " << hex(document.entity(leftCopy).handle()) << " 31.5 -26\n"
               << "new " << hex(document.entity(ownedCopy).handle()) << "\n"
               << "copied " << hex(document.entity(ownedCopy).handle()) << "\nsame\n";
        const fs::path expectations = m_dir / "expectations.txt";
        testing::writeFile(expectations, expect.str());
        std::string output;
        EXPECT_EQ(testing::runPythonScript("ezdxf_check_edits.py",
                                           {file.string(), edited.string(), expectations.string()},
                                           output),
                  0)
            << output;

        // Reading our own output gives the same texts.
        const Document reread = Document::open(edited);
        // The edited value is found again by handle in our own saved file.
        EXPECT_EQ(TextView(reread.entity(*reread.findByHandle(document.entity(texts[0]).handle())))
                      .value(),
                  newValue);
    }
}

} // namespace
} // namespace drawing
