// SPDX-License-Identifier: Apache-2.0

#pragma once

#include <cstddef>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

namespace drawing {

// How Document::open gets the file's bytes.
enum class FileAccess {
    // Read into memory of its own: the document does not depend on the file afterwards.
    Read,
    // Mapped from the page cache, which spares copying the file and clearing fresh memory
    // for it (the larger part of reading a large drawing that is already cached). The file
    // must not be shortened or rewritten in place while the document lives (replacing it by
    // rename, as save() does, is fine): for short-lived readers such as the command line.
    Map,
};

// A drawing file's bytes in memory. Large files get memory the kernel may back with huge
// pages, which makes reading them several times cheaper than with ordinary pages.
class FileBuffer {
public:
    FileBuffer() = default;
    // A copy of `bytes`.
    [[nodiscard]] static FileBuffer copyOf(std::string_view bytes);
    // The file at `path` (POSIX). Throws DxfError naming `name` when it cannot be opened or
    // read, or is not a regular file. With FileAccess::Map the file is mapped where the system
    // can, and read otherwise.
    [[nodiscard]] static FileBuffer read(const std::filesystem::path& path, FileAccess access,
                                         const std::string& name);

    [[nodiscard]] std::string_view bytes() const noexcept { return {m_bytes.get(), m_size}; }
    // Lets the system take the pages of bytes [from, to) out of this process's memory when
    // they are mapped from the file, all but a last page that runs on past `to`; reading them
    // again brings them back from the page cache, unchanged. Bytes read into memory of their
    // own stay.
    void releasePages(std::size_t from, std::size_t to) const noexcept;
    // Brings the pages of bytes [from, to) back in one call, where they are mapped from the
    // file: read page by page after releasePages, each costs a fault of its own. Only a hint.
    void populatePages(std::size_t from, std::size_t to) const noexcept;

private:
    struct Release {
        Release() noexcept : mappedLength(0) {}
        explicit Release(std::size_t mapped) noexcept : mappedLength(mapped) {}
        std::size_t mappedLength; // 0: allocated, else mapped
        void operator()(char* bytes) const noexcept;
    };
    using Bytes = std::unique_ptr<char[], Release>;
    static Bytes allocate(std::size_t size);
    // The file's bytes mapped, or nothing where mapping is not possible.
    static Bytes map(int fd, std::size_t size);

    Bytes m_bytes;
    std::size_t m_size = 0;
};

// Asks the system to back the whole 2 MB pages within [begin, begin + bytes) with huge pages,
// where it offers them on request: for the large arrays an index fills as it goes, which
// then take one page fault per 2 MB instead of one per 4 KB. Advice only; nothing changes
// elsewhere.
void adviseHugePages(const void* begin, std::size_t bytes) noexcept;

} // namespace drawing
