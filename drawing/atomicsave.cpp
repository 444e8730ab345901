// SPDX-License-Identifier: Apache-2.0

#include "drawing/atomicsave.h"

#include "drawing/dxferror.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <sys/uio.h>
#include <unistd.h>

namespace drawing {

namespace {

[[noreturn]] void fail(const std::filesystem::path& target, const std::string& what, int error) {
    throw SaveError(target.string(), what + ": " + std::strerror(error));
}

bool writeAll(int fd, std::string_view data) {
    while (!data.empty()) {
        const ssize_t written = ::write(fd, data.data(), data.size());
        if (written < 0) {
            if (errno == EINTR) {
                continue;
            }
            return false;
        }
        data.remove_prefix(static_cast<std::size_t>(written));
    }
    return true;
}

// Writes the pieces in order, many to a call: an edited drawing is tens of thousands of
// pieces (the edited entities between untouched ranges), and one write each cost more than
// copying the bytes.
bool writePieces(int fd, const std::vector<std::string_view>& pieces,
                 const std::function<void(std::span<const std::string_view>)>& onWritten) {
    constexpr std::size_t kBatch = 512; // well below IOV_MAX
    // A run ends after a few megabytes too, so that onWritten hears of them as they go.
    constexpr std::size_t kBatchBytes = std::size_t{4} << 20;
    std::vector<iovec> batch;
    batch.reserve(std::min(pieces.size(), kBatch));
    std::size_t next = 0;
    [[maybe_unused]] std::size_t offset = 0;
    while (next < pieces.size()) {
        batch.clear();
        const std::size_t runBegin = next;
        std::size_t bytes = 0;
        for (; next < pieces.size() && batch.size() < kBatch && bytes < kBatchBytes; ++next) {
            if (!pieces[next].empty()) {
                batch.push_back({const_cast<char*>(pieces[next].data()), pieces[next].size()});
                bytes += pieces[next].size();
            }
        }
        std::size_t first = 0;
        while (first < batch.size()) {
            const ssize_t written =
                ::writev(fd, batch.data() + first, static_cast<int>(batch.size() - first));
            if (written < 0) {
                if (errno == EINTR) {
                    continue;
                }
                return false;
            }
            // Skip what was written; a short write leaves part of one piece.
            auto left = static_cast<std::size_t>(written);
            while (first < batch.size() && left >= batch[first].iov_len) {
                left -= batch[first].iov_len;
                ++first;
            }
            if (left > 0) {
                batch[first].iov_base = static_cast<char*>(batch[first].iov_base) + left;
                batch[first].iov_len -= left;
            }
        }
#ifdef __linux__
        // Start writing the run to disk now: the flush before the rename then waits for the
        // last few megabytes only, instead of for the whole file. Only a hint; the flush is
        // what makes the file safe.
        ::sync_file_range(fd, static_cast<off64_t>(offset), static_cast<off64_t>(bytes),
                          SYNC_FILE_RANGE_WRITE);
        offset += bytes;
#endif
        if (onWritten) {
            onWritten(std::span<const std::string_view>(pieces).subspan(runBegin, next - runBegin));
        }
    }
    return true;
}

// A new temporary file beside target; returns its descriptor and fills path.
int makeTemporary(const std::filesystem::path& target, std::string& path) {
    path = target.string() + ".XXXXXX";
    const int fd = ::mkostemp(path.data(), O_CLOEXEC);
    if (fd < 0) {
        fail(target, "cannot create a temporary file in " + target.parent_path().string(), errno);
    }
    return fd;
}

// Keeps the current target as its backup, replacing an older backup in one rename. A
// hard link keeps target itself in place meanwhile; where links are not possible, the
// backup is a copy.
void keepBackup(const std::filesystem::path& target, const struct stat& info) {
    const std::filesystem::path backup = backupPathFor(target);
    std::string temporary = backup.string() + ".XXXXXX";
    const int probe = ::mkostemp(temporary.data(), O_CLOEXEC);
    if (probe < 0) {
        fail(target, "cannot create the backup " + backup.string(), errno);
    }
    ::close(probe);
    ::unlink(temporary.c_str());
    if (::link(target.c_str(), temporary.c_str()) != 0) {
        const int in = ::open(target.c_str(), O_RDONLY | O_CLOEXEC);
        if (in < 0) {
            fail(target, "cannot read the file to back it up", errno);
        }
        const int out = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC,
                               info.st_mode & 07777);
        if (out < 0) {
            const int error = errno;
            ::close(in);
            fail(target, "cannot create the backup " + backup.string(), error);
        }
        char buffer[1 << 16];
        ssize_t got = 0;
        bool ok = true;
        while ((got = ::read(in, buffer, sizeof buffer)) != 0) {
            if (got < 0) {
                if (errno == EINTR) {
                    continue;
                }
                ok = false;
                break;
            }
            if (!writeAll(out, std::string_view(buffer, static_cast<std::size_t>(got)))) {
                ok = false;
                break;
            }
        }
        const int error = errno;
        ::close(in);
        if (!ok || ::fsync(out) != 0) {
            ::close(out);
            ::unlink(temporary.c_str());
            fail(target, "cannot write the backup " + backup.string(), error);
        }
        ::close(out);
    }
    if (::rename(temporary.c_str(), backup.c_str()) != 0) {
        const int error = errno;
        ::unlink(temporary.c_str());
        fail(target, "cannot replace the backup " + backup.string(), error);
    }
}

} // namespace

std::filesystem::path backupPathFor(const std::filesystem::path& target) {
    std::filesystem::path backup = target;
    backup.replace_extension(".bak");
    return backup;
}

void atomicSave(const std::filesystem::path& target, const std::vector<std::string_view>& pieces,
                const std::function<void(std::span<const std::string_view>)>& onWritten) {
    struct stat info {};
    const bool exists = ::stat(target.c_str(), &info) == 0;
    if (!exists && errno != ENOENT) {
        fail(target, "cannot reach the file", errno);
    }
    if (exists && !S_ISREG(info.st_mode)) {
        throw SaveError(target.string(), "not a regular file");
    }

    std::string temporary;
    const int fd = makeTemporary(target, temporary);
    auto abandon = [&](const std::string& what, int error) {
        ::close(fd);
        ::unlink(temporary.c_str());
        fail(target, what, error);
    };
    if (!writePieces(fd, pieces, onWritten)) {
        abandon("cannot write " + temporary, errno);
    }
    const mode_t mode = exists ? (info.st_mode & 07777) : static_cast<mode_t>(0666 & ~[] {
        const mode_t mask = ::umask(0);
        ::umask(mask);
        return mask;
    }());
    if (::fchmod(fd, mode) != 0) {
        abandon("cannot set the permissions of " + temporary, errno);
    }
    if (::fsync(fd) != 0) {
        abandon("cannot flush " + temporary + " to disk", errno);
    }
    if (::close(fd) != 0) {
        const int error = errno;
        ::unlink(temporary.c_str());
        fail(target, "cannot close " + temporary, error);
    }
    if (exists) {
        try {
            keepBackup(target, info);
        } catch (...) {
            ::unlink(temporary.c_str());
            throw;
        }
    }
    if (::rename(temporary.c_str(), target.c_str()) != 0) {
        const int error = errno;
        ::unlink(temporary.c_str());
        fail(target, "cannot rename " + temporary + " over the file", error);
    }
    // Flush the folder so that the rename itself survives a crash.
    std::filesystem::path folder = target.parent_path();
    if (folder.empty()) {
        folder = ".";
    }
    const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
}

} // namespace drawing
