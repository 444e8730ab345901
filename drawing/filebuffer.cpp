// SPDX-License-Identifier: Apache-2.0

#include "drawing/filebuffer.h"

#include "drawing/dxferror.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <new>
#include <sys/stat.h>
#if defined(__linux__)
#include <sys/mman.h>
#endif
#include <unistd.h>
#include <utility>

namespace drawing {

// A nonzero mappedLength means the bytes came from mmap and need munmap with that length; memory
// from allocate goes to free. Off Linux only free is used, as map never maps there.
void FileBuffer::Release::operator()(char* bytes) const noexcept {
#if defined(__linux__)
    if (mappedLength != 0) {
        ::munmap(bytes, mappedLength);
        return;
    }
#endif
    std::free(bytes);
}

void FileBuffer::releasePages([[maybe_unused]] std::size_t from,
                              [[maybe_unused]] std::size_t to) const noexcept {
#if defined(__linux__)
    // Only mapped bytes are released; a range past the end or an empty one does nothing.
    if (m_bytes.get_deleter().mappedLength == 0 || to > m_size || from >= to) {
        return;
    }
    const auto page = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
    // The mapping starts on a page.
    const std::size_t first = from / page * page;
    // The start is rounded down to a page; the end is rounded down too, unless it is the buffer's
    // end, where it is rounded up to cover the tail. With 4096-byte pages, [5000, 13000) releases
    // [4096, 12288) in a larger buffer, and [4096, 16384) when 13000 is its size.
    const std::size_t last = to == m_size ? (to + page - 1) / page * page : to / page * page;
    if (first < last) {
        ::madvise(m_bytes.get() + first, last - first, MADV_DONTNEED);
    }
#endif
}

void FileBuffer::populatePages([[maybe_unused]] std::size_t from,
                               [[maybe_unused]] std::size_t to) const noexcept {
#if defined(__linux__) && defined(MADV_POPULATE_READ)
    // The end is clamped to the size, and the start rounded down because madvise needs a
    // page-aligned address.
    to = std::min(to, m_size);
    if (m_bytes.get_deleter().mappedLength == 0 || from >= to) {
        return;
    }
    const auto page = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
    const std::size_t first = from / page * page;
    // Kernels before 5.14 do not know the advice and refuse it; the pages then come back
    // one by one as they are read.
    ::madvise(m_bytes.get() + first, to - first, MADV_POPULATE_READ);
#endif
}

void adviseHugePages([[maybe_unused]] const void* begin,
                     [[maybe_unused]] std::size_t bytes) noexcept {
#if defined(__linux__) && defined(MADV_HUGEPAGE)
    constexpr std::uintptr_t kHugePage = std::uintptr_t{2} << 20;
    const auto start = reinterpret_cast<std::uintptr_t>(begin);
    // Only whole 2 MB pages inside the range are advised: the start is rounded up and the end
    // down, so [1 MB, 6 MB) advises [2 MB, 6 MB), and a range within one huge page advises
    // nothing.
    const std::uintptr_t first = (start + kHugePage - 1) / kHugePage * kHugePage;
    const std::uintptr_t last = (start + bytes) / kHugePage * kHugePage;
    if (first < last) {
        ::madvise(reinterpret_cast<void*>(first), last - first, MADV_HUGEPAGE);
    }
#endif
}

FileBuffer::Bytes FileBuffer::map([[maybe_unused]] int fd, [[maybe_unused]] std::size_t size) {
#if defined(__linux__)
    // An empty file is not mapped; the empty result makes read() fall back to reading.
    if (size == 0) {
        return Bytes();
    }
    // Populated at once: one call maps every page instead of one fault per page later.
    void* bytes = ::mmap(nullptr, size, PROT_READ, MAP_PRIVATE | MAP_POPULATE, fd, 0);
    // A failed mapping is not an error: the caller reads the file instead.
    if (bytes == MAP_FAILED) {
        return Bytes();
    }
    return Bytes(static_cast<char*>(bytes), Release{size});
#else
    return Bytes();
#endif
}

FileBuffer::Bytes FileBuffer::allocate(std::size_t size) {
    constexpr std::size_t kHugePage = std::size_t{2} << 20;
    // At least one byte, so a zero size still gets a block and does not end in bad_alloc.
    const std::size_t wanted = std::max<std::size_t>(size, 1);
    char* bytes = nullptr;
    // From 8 MB on, memory is aligned to 2 MB and its size rounded up to whole 2 MB pages, so
    // every page of it can be backed by a huge page. It is still released by free.
    if (wanted >= 4 * kHugePage) {
        const std::size_t rounded = (wanted + kHugePage - 1) / kHugePage * kHugePage;
        bytes = static_cast<char*>(std::aligned_alloc(kHugePage, rounded));
        if (bytes != nullptr) {
            adviseHugePages(bytes, rounded);
        }
    } else {
        bytes = static_cast<char*>(std::malloc(wanted));
    }
    if (bytes == nullptr) {
        throw std::bad_alloc();
    }
    return Bytes(bytes);
}

FileBuffer FileBuffer::copyOf(std::string_view bytes) {
    FileBuffer buffer;
    // One byte more than the copy is allocated; it is left unwritten and not counted in m_size.
    buffer.m_bytes = allocate(bytes.size() + 1);
    std::memcpy(buffer.m_bytes.get(), bytes.data(), bytes.size());
    buffer.m_size = bytes.size();
    return buffer;
}

FileBuffer FileBuffer::read(const std::filesystem::path& path, FileAccess access,
                            const std::string& name) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        throw DxfError(name, 0, std::string("cannot open the file: ") + std::strerror(errno));
    }
    struct stat info {};
    // Anything but a regular file is refused before its size is trusted.
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        throw DxfError(name, 0, "not a regular file");
    }
    FileBuffer buffer;
    if (access == FileAccess::Map) {
        const auto size = static_cast<std::size_t>(info.st_size);
        // The descriptor can be closed at once: the mapping stays valid without it.
        if (Bytes mapped = map(fd, size)) {
            ::close(fd);
            buffer.m_bytes = std::move(mapped);
            buffer.m_size = size;
            return buffer;
        }
    }
    // Read straight into the buffer: the file is the largest thing we hold. One byte more
    // than the file's size, so that the end of the file shows without a reallocation; only a
    // file that grows while we read it needs more room.
    std::size_t capacity = static_cast<std::size_t>(info.st_size) + 1;
    buffer.m_bytes = allocate(capacity);
    std::size_t size = 0;
    for (;;) {
        // The spare byte means a file that has not grown ends with size < capacity and a read
        // returning 0; e.g. st_size 100 gives capacity 101, and only a file grown to 101 bytes or
        // more doubles it to 202 and copies.
        if (size == capacity) {
            capacity = capacity * 2;
            Bytes bigger = allocate(capacity);
            std::memcpy(bigger.get(), buffer.m_bytes.get(), size);
            buffer.m_bytes = std::move(bigger);
        }
        const ssize_t got = ::read(fd, buffer.m_bytes.get() + size, capacity - size);
        if (got < 0) {
            // An interrupted read is retried without losing what was read.
            if (errno == EINTR) {
                continue;
            }
            // errno is saved first because close() may change it.
            const int error = errno;
            ::close(fd);
            throw DxfError(name, 0, std::string("cannot read the file: ") + std::strerror(error));
        }
        if (got == 0) {
            break;
        }
        size += static_cast<std::size_t>(got);
    }
    ::close(fd);
    buffer.m_size = size;
    return buffer;
}

} // namespace drawing
