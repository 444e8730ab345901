// SPDX-License-Identifier: Apache-2.0

#pragma once

// The fake CAD automation server in a process of its own, and what the tests that start it
// share: paths as Windows sees them, files read whole, programs started with their output.

#include "fakecad/fakecadprotocol.h"

#include <algorithm>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <string>
#include <vector>
#include <windows.h>

namespace fakecadprocess {

// A path of the build as Windows sees it: under Wine the Unix root is drive Z:.
inline std::wstring windowsPath(const char* path) {
    std::wstring out(path, path + std::char_traits<char>::length(path));
    if (!out.empty() && out[0] == L'/') {
        out = L"Z:" + out;
    }
    return out;
}

inline std::wstring exeDir() {
    wchar_t path[MAX_PATH];
    const DWORD n = GetModuleFileNameW(nullptr, path, MAX_PATH);
    std::wstring dir(path, n);
    dir.resize(dir.find_last_of(L"\\/") + 1);
    return dir;
}

inline std::string readFile(const std::wstring& path) {
    std::ifstream file(path.c_str(), std::ios::binary);
    std::ostringstream bytes;
    bytes << file.rdbuf();
    return bytes.str();
}

inline std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        out.push_back(line);
    }
    return out;
}

inline bool hasLine(const std::vector<std::string>& all, const std::string& line) {
    return std::find(all.begin(), all.end(), line) != all.end();
}

// The line of the state that begins with `prefix`, or "".
inline std::string lineStarting(const std::vector<std::string>& all, const std::string& prefix) {
    for (const std::string& line : all) {
        if (line.rfind(prefix, 0) == 0) {
            return line;
        }
    }
    return {};
}

// Starts a program with its output in files; returns its process handle.
inline HANDLE start(const std::wstring& commandLine, HANDLE out, HANDLE err) {
    STARTUPINFOW si{};
    si.cb = sizeof si;
    si.dwFlags = STARTF_USESTDHANDLES;
    si.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    si.hStdOutput = out;
    si.hStdError = err;
    PROCESS_INFORMATION pi{};
    std::wstring line = commandLine;
    if (!CreateProcessW(nullptr, line.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &si,
                        &pi)) {
        return nullptr;
    }
    CloseHandle(pi.hThread);
    return pi.hProcess;
}

inline HANDLE createOutput(const std::wstring& path) {
    SECURITY_ATTRIBUTES sa{sizeof sa, nullptr, TRUE};
    return CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ, &sa, CREATE_ALWAYS,
                       FILE_ATTRIBUTE_NORMAL, nullptr);
}

// The fake CAD in its own process, from start to a careful end.
class FakeCad {
public:
    // `options` go to the server as they are; `drawing` is the file of the drawing it holds,
    // beside the test program.
    explicit FakeCad(const std::wstring& options = L"",
                     const std::wstring& drawing = L"table.dxf") {
        static int started = 0;
        const std::wstring tag =
            std::to_wstring(GetCurrentProcessId()) + L"-" + std::to_wstring(++started);
        m_state = exeDir() + L"fakecad-state-" + tag + L".txt";
        DeleteFileW(m_state.c_str());
        const std::wstring eventName = L"VerinoxFakeCadReady-" + tag;
        HANDLE ready = CreateEventW(nullptr, TRUE, FALSE, eventName.c_str());
        m_process =
            start(L"\"" + exeDir() + L"fakecadserver.exe\" --drawing \"" + exeDir() + drawing +
                      L"\" --state \"" + m_state + L"\" --ready " + eventName + L" " + options,
                  GetStdHandle(STD_OUTPUT_HANDLE), GetStdHandle(STD_ERROR_HANDLE));
        if (m_process != nullptr) {
            const HANDLE both[] = {ready, m_process};
            m_ready = WaitForMultipleObjects(2, both, FALSE, 30000) == WAIT_OBJECT_0;
        }
        CloseHandle(ready);
    }
    ~FakeCad() {
        if (m_process != nullptr) {
            if (WaitForSingleObject(m_process, 0) == WAIT_TIMEOUT) {
                TerminateProcess(m_process, 1);
                WaitForSingleObject(m_process, 10000);
            }
            CloseHandle(m_process);
        }
        DeleteFileW(m_state.c_str());
    }
    FakeCad(const FakeCad&) = delete;
    FakeCad& operator=(const FakeCad&) = delete;

    [[nodiscard]] bool ready() const { return m_ready; }

    // Closes the CAD's window; the server ends and writes its state, which is returned.
    std::vector<std::string> stop() {
        if (HWND window = FindWindowW(fakecad::kWindowClass, nullptr)) {
            PostMessageW(window, WM_CLOSE, 0, 0);
        }
        EXPECT_EQ(WaitForSingleObject(m_process, 40000), WAIT_OBJECT_0) << "the fake CAD hangs";
        return lines(readFile(m_state));
    }

    // Whether the server has ended (killed by a --fail ...=exit).
    [[nodiscard]] bool ended() const {
        return WaitForSingleObject(m_process, 5000) == WAIT_OBJECT_0;
    }

private:
    HANDLE m_process = nullptr;
    std::wstring m_state;
    bool m_ready = false;
};

// Runs the fake CAD's registration commands (--register, --unregister) to their end.
inline void runServerCommand(const std::wstring& command) {
    HANDLE process = start(L"\"" + exeDir() + L"fakecadserver.exe\" " + command,
                           GetStdHandle(STD_OUTPUT_HANDLE), GetStdHandle(STD_ERROR_HANDLE));
    ASSERT_NE(process, nullptr);
    EXPECT_EQ(WaitForSingleObject(process, 30000), WAIT_OBJECT_0);
    DWORD status = 1;
    GetExitCodeProcess(process, &status);
    CloseHandle(process);
    EXPECT_EQ(status, 0u) << "fakecadserver " << std::string(command.begin(), command.end());
}

} // namespace fakecadprocess
