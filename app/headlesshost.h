// SPDX-License-Identifier: Apache-2.0

#pragma once

#include "app/formhost.h"

#include <chrono>
#include <functional>
#include <thread>

namespace app {

// The host of a form without a desktop (the command line, benchmarks): no windows, no user to
// ask, the clipboard a string. Modal popups are cancelled; texts are measured as if every
// code unit were 7 pixels wide.
class HeadlessHost : public FormHost {
public:
    void ProcessMessages() override {}
    void ShowMessage(const std::u16string& text) override {
        if (onMessage) {
            onMessage(text);
        }
    }
    int TextWidth(const std::u16string& text) override { return static_cast<int>(text.size()) * 7; }
    void MinimizeWindow() override {}
    void RestoreWindow() override {}
    bool TrySetClipboardText(const std::u16string& text) override {
        clipboard = text;
        return true;
    }
    std::u16string ClipboardText() override { return clipboard; }
    std::uint32_t TickCount() override {
        using namespace std::chrono;
        return static_cast<std::uint32_t>(
            duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
    }
    void Sleep(std::uint32_t milliseconds) override {
        std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
    }
    bool IsKeyDown(ModifierKey) override { return false; }
    CellCanvas& GridCanvas() override { return m_canvas; }
    Point GridClientToScreen(Point client) override { return client; }
    grid::PixelRect ScreenAt(Point) override { return {0, 0, 1920, 1080}; }
    Size CandidateListSize() override { return {300, 204}; }
    std::optional<int> ShowCandidateList(const std::vector<std::u16string>&, Point) override {
        return std::nullopt;
    }
    bool ShowReplaceDialog(TnTextTikanFormState&) override { return false; }

    std::u16string clipboard;
    std::function<void(const std::u16string&)> onMessage;

private:
    class NullCanvas : public CellCanvas {
    public:
        void FillRect(const grid::PixelRect&, SystemColour) override {}
        void DrawText(const grid::PixelRect&, const std::u16string&) override {}
    };
    NullCanvas m_canvas;
};

} // namespace app
