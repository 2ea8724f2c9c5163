// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The program's message boxes: a dialog of our own (text, caption, the
// Windows buttons and icons), so that they look alike everywhere and the
// automation channel can see and answer them.
#include <functional>
#include <string>

class wxWindow;

namespace tavro::platform::wx {

// style: MB_ values of platform/Desktop.h; returns box::OkChosen, box::YesChosen, box::NoChosen ...
int ShowMessageBox(wxWindow* parent, const std::string& text, const std::string& caption,
                   unsigned style);

// Called with every box before it is shown (automation).
void SetBoxObserver(std::function<void(const std::string& text, const std::string& caption)> observer);

// Ends the box that is showing, with box::YesChosen/box::NoChosen/box::OkChosen; false when none is.
bool AnswerShownBox(int answer);

}  // namespace tavro::platform::wx
