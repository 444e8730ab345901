// SPDX-License-Identifier: Apache-2.0

#pragma once

// The link to the CAD's main window: finding it among the desktop's top-level windows by title
// and class name, and handing it a command string through the copy-data message. "取得" and
// "更新" send the cancel character U+0003 this way before they talk to the CAD through
// automation, so that a command the user left running in the CAD does not block them.

#include "cadlink/windowsystem.h"

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>

namespace cadlink {

class CadWindowLink {
public:
    // The desktop reads titles and class names into 255 units, terminator included, so only
    // this many units of a name are ever compared.
    static constexpr std::size_t kNameReadUnits = 254;
    // A command is copied with its terminating zero unit into a buffer of this many units.
    static constexpr std::size_t kCommandBufferUnits = 512;
    static constexpr std::size_t kMaxCommandLength = kCommandBufferUnits - 1;
    // dwData of the command message: the CAD reads the payload as a command string.
    static constexpr std::uintptr_t kCommandDataId = 1;
    // How long a send waits for the CAD's window to handle the command.
    static constexpr std::chrono::milliseconds kSendTimeout{5000};

    // The link keeps a reference to `windows`, which must outlive it.
    explicit CadWindowLink(WindowSystem& windows);

    // Searches the top-level windows, in the desktop's order, for the first whose title begins
    // with "DWG TrueView ", "AutoCAD " or "Autodesk " (case-sensitive) and whose class name
    // begins with "Afx:" and contains ":8:", or begins with "AfxMDIFrame". A match becomes the
    // found window; a search that finds nothing keeps the previous one. Returns the found
    // window: 0 if no search of this link has ever succeeded.
    WindowHandle FindCadWindow();

    // Searches as FindCadWindow does, then sends `command` followed by one zero unit to the
    // found window (dwData 1, cbData 2 × (length + 1)) and posts the null message after it.
    // Returns true when the message was sent; false when the found window is no window (none
    // found yet, or closed since), and false, without searching or sending, when the command
    // is longer than kMaxCommandLength units: a cut command could do harm in the CAD.
    bool SendCadCommand(const std::u16string& command);

private:
    bool isCadMainWindow(WindowHandle window);

    WindowSystem& m_windows;
    WindowHandle m_found = 0;
};

} // namespace cadlink
