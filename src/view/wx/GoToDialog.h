// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The editor's two small dialogs: go to an address and find. Each checks
// what was typed with the view's rules (ParseGoTo, ParseFind) and stays open,
// saying why, until it is right or cancelled.
#include <optional>

#include "view/EditorInput.h"

class wxWindow;

namespace tavro::view::wx {

// The offset chosen inside an image of length bytes; nullopt when cancelled.
std::optional<int> AskGoToAddress(wxWindow* parent, int length);

// The query to find, starting from last; nullopt when cancelled.
std::optional<FindQuery> AskFindQuery(wxWindow* parent, const FindQuery& last);

}  // namespace tavro::view::wx
