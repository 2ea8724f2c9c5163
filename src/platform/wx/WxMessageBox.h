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

// Called with every box before it is shown (automation): its text, caption,
// style and the title of the window that owns it.
using BoxObserver = std::function<void(const std::string& text, const std::string& caption, unsigned style,
                                       const std::string& ownerTitle)>;
void SetBoxObserver(BoxObserver observer);

// Ends the box that is showing, with box::YesChosen/box::NoChosen/box::OkChosen; false when none is.
bool AnswerShownBox(int answer);

}  // namespace tavro::platform::wx
