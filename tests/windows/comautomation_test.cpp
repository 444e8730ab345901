// SPDX-License-Identifier: Apache-2.0

// The COM backend across processes, against the fake CAD automation server: the tool's
// commands through verinox-cli.exe as a user's script runs them, and the window link and the
// running check in this process.

#include "app/headlesshost.h"
#include "app/tncadvnxform.h"
#include "cadlink/com/comautomation.h"
#include "cadlink/com/userwindows.h"
#include "fakecadprocess.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <string>
#include <vector>
#include <windows.h>

namespace {

using namespace fakecadprocess;

struct CliRun {
    DWORD status = 259;
    std::string out;
    std::string err;
    double seconds = 0;
};

CliRun runCli(const std::wstring& args) {
    const std::wstring outPath = exeDir() + L"cli-out.txt";
    const std::wstring errPath = exeDir() + L"cli-err.txt";
    HANDLE out = createOutput(outPath);
    HANDLE err = createOutput(errPath);
    const auto t0 = std::chrono::steady_clock::now();
    HANDLE process = start(L"\"" + windowsPath(VERINOX_CLI_EXE) + L"\" " + args, out, err);
    CloseHandle(out);
    CloseHandle(err);
    CliRun run;
    if (process == nullptr) {
        ADD_FAILURE() << "cannot start verinox-cli.exe";
        return run;
    }
    if (WaitForSingleObject(process, 60000) != WAIT_OBJECT_0) {
        ADD_FAILURE() << "verinox-cli.exe hangs";
        TerminateProcess(process, 1);
    }
    run.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    GetExitCodeProcess(process, &run.status);
    CloseHandle(process);
    run.out = readFile(outPath);
    run.err = readFile(errPath);
    return run;
}

// The timing line of the log ("0.123 sec") differs from run to run.
std::string withoutTimes(std::string text) {
    for (std::size_t at = text.find(" sec"); at != std::string::npos;
         at = text.find(" sec", at + 1)) {
        std::size_t start = at;
        while (start > 0 && (std::isdigit(static_cast<unsigned char>(text[start - 1])) != 0 ||
                             text[start - 1] == '.')) {
            --start;
        }
        if (start < at) {
            text.replace(start, at - start, "#");
            at = start + 1;
        }
    }
    return text;
}

// "取得" through COM gives the grid, log, boundaries and ids that the DXF backend gives for
// the same drawing (its output was made with the Linux build from examples/table.dxf).
TEST(ComAutomation, ExtractGivesWhatTheDxfBackendGives) {
    FakeCad cad;
    ASSERT_TRUE(cad.ready());
    const CliRun run = runCli(L"extract --cad --json");
    const std::vector<std::string> state = cad.stop();

    EXPECT_EQ(run.status, 0u) << run.err;
    EXPECT_EQ(withoutTimes(run.out),
              withoutTimes(readFile(windowsPath(VERINOX_WINDOWS_TEST_DIR "/table_extract.json"))));
    // The cancel character and its terminator, then the null message.
    EXPECT_TRUE(hasLine(state, "copydata\t1\t4\t00030000"));
    EXPECT_EQ(lineStarting(state, "null\t"), "null\t1");
    EXPECT_EQ(lineStarting(state, "filter\t"), "filter\t0=TEXT,*LINE");
    EXPECT_EQ(lineStarting(state, "set\t"), "") << "the temporary selection set is left behind";
}

// The handle of the last row's quantity ("1") in examples/table.dxf.
constexpr wchar_t kDroppedQuantity[] = L"4F";

TEST(ComAutomation, ApplyWritesEditsErasuresAndNewTextsIntoTheCadsDrawing) {
    FakeCad cad(std::wstring(L"--drop ") + kDroppedQuantity);
    ASSERT_TRUE(cad.ready());
    // Row 2 gets a new name, row 3's quantity is erased, the empty quantity of row 6 is filled.
    const std::wstring edits = exeDir() + L"edits.tsv";
    std::ofstream(edits.c_str(), std::ios::binary) << "品番\t品名\t材質\t数量\r\n"
                                                      "A-101\tボルト M10×20\tSS400\t12\r\n"
                                                      "A-102\tナット M8\tSS400\t\r\n"
                                                      "B-201\t平座金\tSUS304\t24\r\n"
                                                      "C-301\tブラケット\tSPCC\t2\r\n"
                                                      "C-302\tカバー\tABS\t3\r\n";
    const CliRun run = runCli(L"apply --cad \"" + edits + L"\"");
    const std::vector<std::string> state = cad.stop();

    EXPECT_EQ(run.status, 0u) << run.err;
    EXPECT_EQ(run.out, "[更新] 編集 = 1, 追加 = 1, 削除 = 1\n");
    bool sawRename = false;
    bool sawNew = false;
    for (const std::string& line : state) {
        sawRename = sawRename || line.find("\tボルト M10×20\t") != std::string::npos;
        sawNew =
            sawNew || (line.rfind("text\t", 0) == 0 && line.find("\t3\t") != std::string::npos);
    }
    EXPECT_TRUE(sawRename);
    EXPECT_TRUE(sawNew) << "no new text \"3\"";
    EXPECT_EQ(std::count_if(state.begin(), state.end(),
                            [](const std::string& l) { return l.rfind("erased\t", 0) == 0; }),
              1);
    EXPECT_EQ(lineStarting(state, "regen\t"), "regen\t1");
    EXPECT_EQ(lineStarting(state, "set\t"), "");
}

TEST(ComAutomation, FailedCallOfOneCellIsLoggedAndTheWalkGoesOn) {
    FakeCad cad(L"--fail CadText.TextValue.put@1");
    ASSERT_TRUE(cad.ready());
    const std::wstring edits = exeDir() + L"edits.tsv";
    std::ofstream(edits.c_str(), std::ios::binary) << "品番\t品名\r\nA-101\tX\r\nA-102\tY\r\n";
    const CliRun run = runCli(L"apply --cad \"" + edits + L"\"");
    const std::vector<std::string> state = cad.stop();

    EXPECT_EQ(run.status, 3u) << run.err;
    EXPECT_EQ(run.out, "Row= 2, Col= 2 : 無効な ObjectID です.\n"
                       "[更新] 編集 = 1, 追加 = 0, 削除 = 0\n");
    bool sawY = false;
    for (const std::string& line : state) {
        EXPECT_EQ(line.find("\tX\t"), std::string::npos) << line;
        sawY = sawY || line.find("\tY\t") != std::string::npos;
    }
    EXPECT_TRUE(sawY);
}

TEST(ComAutomation, TemporarySelectionSetIsRemovedWhenTheHarvestFails) {
    // A busy CAD's "retry later", which is not retried.
    FakeCad cad(L"--fail PickSet.MemberAt@3=0x8001010A");
    ASSERT_TRUE(cad.ready());
    const CliRun run = runCli(L"extract --cad");
    const std::vector<std::string> state = cad.stop();

    EXPECT_EQ(run.status, 1u);
    EXPECT_NE(run.err.find("PickSet.MemberAt failed: HRESULT 0x8001010A"), std::string::npos)
        << run.err;
    EXPECT_EQ(lineStarting(state, "set\t"), "");
    EXPECT_EQ(lineStarting(state, "calls\tPickSet.DeletePickSet"),
              "calls\tPickSet.DeletePickSet\t1");
}

// The system's text for a failed call's HRESULT reaches the message as UTF-8, also where the
// system speaks Japanese (this test runs a second time under a Japanese locale). (Wine does
// not carry a server's error object across processes; the description beside the HRESULT is
// tested in-process with the platform functions.)
TEST(ComAutomation, CadFailureMessageIsUtf8AlsoInJapanese) {
    FakeCad cad(L"--fail CadDoc.DrawingName=0x80004005");
    ASSERT_TRUE(cad.ready());
    const CliRun run = runCli(L"extract --cad");
    cad.stop();

    EXPECT_EQ(run.status, 1u);
    const std::string head = "CadDoc.DrawingName failed: HRESULT 0x80004005 (";
    const std::size_t at = run.err.find(head);
    ASSERT_NE(at, std::string::npos) << run.err;
    EXPECT_GT(MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, run.err.data(),
                                  static_cast<int>(run.err.size()), nullptr, 0),
              0)
        << "not UTF-8: " << run.err;
    if (PRIMARYLANGID(GetUserDefaultUILanguage()) == LANG_JAPANESE) {
        const std::string system = run.err.substr(at + head.size());
        EXPECT_TRUE(std::any_of(system.begin(), system.end(),
                                [](char c) { return static_cast<unsigned char>(c) >= 0x80; }))
            << "the system's text is not Japanese: " << run.err;
    }
}

TEST(ComAutomation, CadKilledMidCommandIsAClearErrorNotAHang) {
    FakeCad cad(L"--fail PickSet.MemberAt@5=exit");
    ASSERT_TRUE(cad.ready());
    const CliRun run = runCli(L"extract --cad");

    EXPECT_TRUE(cad.ended());
    EXPECT_EQ(run.status, 1u);
    EXPECT_NE(run.err.find("PickSet.MemberAt failed: HRESULT 0x"), std::string::npos) << run.err;
    EXPECT_LT(run.seconds, 30.0);
}

// A CAD whose window hangs holds the tool up only for the send's time-out: the cancel command
// is given up on and the command goes on through automation while the window still hangs.
// The window hangs until that first call, so the test lasts just past the 5 s time-out.
TEST(ComAutomation, HungCadWindowDoesNotHoldUpTheCommand) {
    FakeCad cad(L"--hang-copydata");
    ASSERT_TRUE(cad.ready());
    const auto t0 = std::chrono::steady_clock::now();
    const CliRun run = runCli(L"extract --cad");
    const std::vector<std::string> state = cad.stop();
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    EXPECT_EQ(run.status, 0u) << run.err;
    EXPECT_NE(run.out.find("A-101"), std::string::npos);
    EXPECT_NE(lineStarting(state, "hungcalls\t"), "hungcalls\t0");
    EXPECT_GE(run.seconds, 4.9); // the send waited for its time-out
    EXPECT_LT(seconds, 10.0);
}

// Every interface the commands were handed is released by their end, also on a failing path:
// with this process still attached, the fake CAD finds nothing of its own referenced.
TEST(ComAutomation, CommandsReleaseEveryInterfaceTheyUsed) {
    FakeCad cad(L"--fail CadText.TextValue.put@1");
    ASSERT_TRUE(cad.ready());
    cadlink::com::ComApartment apartment;
    cadlink::com::ComCadServer server;
    cadlink::com::UserWindows windows;
    app::HeadlessHost host;
    app::TncadVNXForm form(host);
    form.AttachCad(server, windows);
    form.Button1Click();
    ASSERT_EQ(form.StringGrid1.Cells(1, 2), u"A-101");
    form.StringGrid1.SetCells(1, 2, u"A-111"); // its write fails
    form.StringGrid1.SetCells(1, 3, u"A-112");
    form.Button2Click();
    EXPECT_EQ(form.LastUpdate.failed, 1);
    EXPECT_EQ(form.LastUpdate.edited, 1);

    const std::vector<std::string> state = cad.stop();
    EXPECT_EQ(lineStarting(state, "live\t"), "live\t0");
}

LRESULT CALLBACK recordingProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_COPYDATA) {
        ++*reinterpret_cast<int*>(GetWindowLongPtrW(window, GWLP_USERDATA));
        return TRUE;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

// With the ProgID registered but no CAD running, neither command sends anything, even to a
// window that looks like the CAD's, and the command line says so.
TEST(ComAutomation, NoCadRunningSendsNothing) {
    runServerCommand(L"--register");
    WNDCLASSW wc{};
    wc.lpfnWndProc = recordingProc;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = fakecad::kWindowClass;
    RegisterClassW(&wc);
    HWND window = CreateWindowExW(0, fakecad::kWindowClass, L"AutoCAD 2024 - [table.dwg]",
                                  WS_OVERLAPPEDWINDOW, 0, 0, 100, 100, nullptr, nullptr,
                                  wc.hInstance, nullptr);
    int copies = 0;
    SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(&copies));
    {
        cadlink::com::ComApartment apartment;
        cadlink::com::ComCadServer server;
        cadlink::com::UserWindows windows;
        app::HeadlessHost host;
        app::TncadVNXForm form(host);
        form.AttachCad(server, windows);
        EXPECT_FALSE(server.IsCadRunning());
        form.Button1Click();
        form.Button2Click();
        EXPECT_TRUE(form.Memo1.Lines().empty());
    }
    DestroyWindow(window);
    EXPECT_EQ(copies, 0);

    const CliRun run = runCli(L"extract --cad");
    EXPECT_EQ(run.status, 2u);
    EXPECT_NE(run.err.find("no CAD is running"), std::string::npos) << run.err;
}

// A machine where the CAD was never installed: the running check itself fails, and the
// command line says so before anything is sent.
TEST(ComAutomation, UnregisteredProgIdIsAnErrorOfTheRunningCheck) {
    runServerCommand(L"--unregister");
    {
        cadlink::com::ComApartment apartment;
        cadlink::com::ComCadServer server;
        EXPECT_THROW((void)server.IsCadRunning(), cadlink::CadError);
    }
    const CliRun run = runCli(L"extract --cad");
    runServerCommand(L"--register");
    EXPECT_EQ(run.status, 2u);
    EXPECT_NE(run.err.find("no CAD is known on this machine: CLSIDFromProgID"), std::string::npos)
        << run.err;
}

} // namespace
