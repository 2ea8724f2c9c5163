// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A status bar on a fake window, set up like the main frame's.
#include <map>
#include <optional>
#include <string>

#include "frame/PaneStatusBar.h"
#include "platform/fake/FakeDesktop.h"
#include "platform/fake/FakeWindow.h"

using namespace tavro::frame;

namespace tavro::test {

// Builds a three-pane status bar on a fake window as a common starting state for tests. FrameBar
// attaches the bar, creates the panes with Lookup as the source of their strings, then has
// SetUpLikeTheFrame style them; that order is needed because styling reaches into panes that must
// exist.
inline const std::map<unsigned, std::string>& IndicatorStrings() {
  static const std::map<unsigned, std::string> strings{
      {61204, "就绪"}, {61205, "进度条"}, {61206, "通信状态"}, {1, "A"}, {2, "B"}};
  return strings;
}

// An unknown id gives nullopt, not an empty string, which makes CreateBar and SetIndicators report
// failure.
inline CPaneStatusBar::IndicatorText Lookup() {
  return [](unsigned id) -> std::optional<std::string> {
    auto it = IndicatorStrings().find(id);
    if (it == IndicatorStrings().end()) return std::nullopt;
    return it->second;
  };
}

inline constexpr unsigned kFrameIndicators[] = {61204, 61205, 61206};
inline constexpr platform::Color kPaneGround = platform::Rgb(236, 233, 216);

// What the frame does after creating the bar.
inline void SetUpLikeTheFrame(frame::CPaneStatusBar& bar) {
  bar.GetPane(0).SetStyle(frame::SPS_TEXT);
  bar.GetPane(1).SetStyle(frame::SPS_PROGRESS | frame::SPS_SMOOTH);
  bar.GetPane(2).SetStyle(frame::SPS_BITMAP);
  // CreateBar gave pane 0 the stretch style. It moves to pane 1 here, which then takes what the
  // fixed panes leave.
  bar.ChangePaneStyle(0, frame::SBPS_NORMAL);
  bar.ChangePaneStyle(1, frame::SBPS_STRETCH);
  bar.GetPane(0).SetFont(95, "Arial");
  bar.ChangePaneWidth(0, 60);
  bar.ChangePaneWidth(2, 80);
  bar.GetPane(2).SetText("BM2", "BM2");
  for (int i = 0; i < 3; ++i) bar.GetPane(i).SetBackColor(kPaneGround, kPaneGround);
}

// The desktop and the window are declared before the bar, so they are destroyed after it.
struct FrameBar {
  platform::fake::ScopedFakeDesktop desktop;
  platform::fake::FakeWindow window{400, 22};
  CPaneStatusBar bar;
  FrameBar() {
    window.Attach(&bar);
    bar.CreateBar(&window, Lookup(), kFrameIndicators, 3, frame::SBPS_STRETCH);
    SetUpLikeTheFrame(bar);
  }
};

}  // namespace tavro::test
