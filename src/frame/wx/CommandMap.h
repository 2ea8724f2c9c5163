// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The program's command numbers (32779 ... 61208) do not fit wx ids, which
// must be signed 16-bit values. One table maps every number of
// res::AllCommandIds() to a wx id of its own and back.
namespace tavro::frame::wx {

// The wx id for a program command number; wxID_NONE (-3) when unknown.
int ToWxId(int command);
// The program's number for a wx id; 0 when the id is not one of ours.
int FromWxId(int wxId);

}  // namespace tavro::frame::wx
