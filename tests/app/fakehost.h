// SPDX-License-Identifier: Apache-2.0

#pragma once

#include "app/formhost.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace app::test {

// A canvas that records what was painted on it.
class FakeCanvas : public CellCanvas {
public:
    struct Fill {
        grid::PixelRect rect;
        SystemColour colour;
    };
    struct Text {
        grid::PixelRect rect;
        std::u16string text;
    };
    void FillRect(const grid::PixelRect& rect, SystemColour colour) override {
        fills.push_back({rect, colour});
    }
    void DrawText(const grid::PixelRect& rect, const std::u16string& text) override {
        texts.push_back({rect, text});
    }

    std::vector<Fill> fills;
    std::vector<Text> texts;
};

// A form host that records what the form asked of the desktop.
class FakeHost : public FormHost {
public:
    void ProcessMessages() override {
        ++processMessagesCalls;
        if (onProcessMessages) {
            onProcessMessages();
        }
    }
    void ShowMessage(const std::u16string& text) override { messages.push_back(text); }
    bool Confirm(const std::u16string& question) override {
        questions.push_back(question);
        return confirmAnswer;
    }
    int TextWidth(const std::u16string& text) override {
        return static_cast<int>(text.size()) * pixelsPerUnit;
    }
    void MinimizeWindow() override { windowEvents.push_back("minimize"); }
    void RestoreWindow() override { windowEvents.push_back("restore"); }
    bool TrySetClipboardText(const std::u16string& text) override {
        ++clipboardAttempts;
        if (clipboardLocked || clipboardAttempts <= clipboardFailures) {
            return false;
        }
        clipboard = text;
        return true;
    }
    std::u16string ClipboardText() override { return clipboard; }
    std::uint32_t TickCount() override { return ticks; }
    void Sleep(std::uint32_t milliseconds) override {
        sleeps.push_back(milliseconds);
        ticks += milliseconds;
    }

    bool IsKeyDown(ModifierKey key) override {
        return key == ModifierKey::Ctrl ? ctrlDown : shiftDown;
    }
    CellCanvas& GridCanvas() override { return canvas; }
    Point GridClientToScreen(Point client) override {
        return {client.x + gridOrigin.x, client.y + gridOrigin.y};
    }
    grid::PixelRect ScreenAt(Point p) override {
        for (const grid::PixelRect& s : screens) {
            if (p.x >= s.left && p.x < s.right && p.y >= s.top && p.y < s.bottom) {
                return s;
            }
        }
        return screens.front();
    }
    Size CandidateListSize() override { return candidateListSize; }
    std::optional<int> ShowCandidateList(const std::vector<std::u16string>& items,
                                         Point topLeft) override {
        candidateLists.push_back(items);
        candidateListPositions.push_back(topLeft);
        return candidateChoice;
    }
    bool ShowReplaceDialog(TnTextTikanFormState& dialog) override {
        replaceDialogs.push_back(dialog);
        if (onReplaceDialog) {
            return onReplaceDialog(dialog);
        }
        return false;
    }

    int pixelsPerUnit = 7;
    int processMessagesCalls = 0;
    std::function<void()> onProcessMessages;
    std::vector<std::u16string> messages;
    std::vector<std::u16string> questions;
    bool confirmAnswer = true;
    std::vector<std::string> windowEvents;
    std::u16string clipboard;
    bool clipboardLocked = false;
    // The first this many attempts fail, as when another program holds the clipboard briefly.
    int clipboardFailures = 0;
    int clipboardAttempts = 0;
    std::uint32_t ticks = 0;
    std::vector<std::uint32_t> sleeps;

    bool ctrlDown = false;
    bool shiftDown = false;
    FakeCanvas canvas;
    Point gridOrigin{100, 200};
    // The first screen is the primary one.
    std::vector<grid::PixelRect> screens{{0, 0, 1920, 1080}};
    Size candidateListSize{300, 210};
    // What the user picks in the candidate popup; nullopt cancels.
    std::optional<int> candidateChoice;
    std::vector<std::vector<std::u16string>> candidateLists;
    std::vector<Point> candidateListPositions;
    // Plays the user in the replace dialog: edits the state and returns true for OK. Without
    // it the dialog is cancelled.
    std::function<bool(TnTextTikanFormState&)> onReplaceDialog;
    // The dialog's state each time it was shown.
    std::vector<TnTextTikanFormState> replaceDialogs;
};

} // namespace app::test
