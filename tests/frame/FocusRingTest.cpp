// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <set>

#include "frame/FocusRing.h"

using tavro::frame::FocusKeeper;
using tavro::frame::FocusSlot;
using tavro::frame::NextFocus;

namespace {

// Checks the keyboard focus logic with plain slot values, without a window. NextFocus is tested
// through its arguments and result; a FocusKeeper carries what OnDisable learnt over to the next
// OnEnable, so the order of those calls within a test matters. Except builds the predicate both
// take, which says what slots may hold the focus. A result of None from the keeper means the focus
// stays where it is.
tavro::frame::CanFocus Except(std::set<FocusSlot> off) {
  // The set is captured by copy because the predicate outlives the parameter. None is refused even
  // when the set is empty.
  return [off](FocusSlot s) { return s != FocusSlot::None && !off.count(s); };
}

}  // namespace

TEST(FocusRing, F6StepsThroughTheFourControlsAndWraps) {
  // The rows starting at None enter the ring at its ends: Editor going forward, Link going back.
  // In the last two rows the search comes full circle to the editor, or finds nothing and gives
  // None.
  struct Case {
    FocusSlot from;
    bool forward;
    std::set<FocusSlot> off;
    FocusSlot want;
  } cases[] = {
      {FocusSlot::Editor, true, {}, FocusSlot::ChipList},
      {FocusSlot::ChipList, true, {}, FocusSlot::AutoSelect},
      {FocusSlot::AutoSelect, true, {}, FocusSlot::Link},
      {FocusSlot::Link, true, {}, FocusSlot::Editor},
      {FocusSlot::Editor, false, {}, FocusSlot::Link},
      {FocusSlot::ChipList, false, {}, FocusSlot::Editor},
      {FocusSlot::None, true, {}, FocusSlot::Editor},
      {FocusSlot::None, false, {}, FocusSlot::Link},
      // While an operation runs the toolbar's two are grey: passed over.
      {FocusSlot::Editor, true, {FocusSlot::ChipList, FocusSlot::AutoSelect}, FocusSlot::Link},
      {FocusSlot::Link, false, {FocusSlot::ChipList, FocusSlot::AutoSelect}, FocusSlot::Editor},
      {FocusSlot::Editor, true, {FocusSlot::ChipList, FocusSlot::AutoSelect, FocusSlot::Link}, FocusSlot::Editor},
      {FocusSlot::Editor, true,
       {FocusSlot::Editor, FocusSlot::ChipList, FocusSlot::AutoSelect, FocusSlot::Link}, FocusSlot::None},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(NextFocus(c.from, c.forward, Except(c.off)), c.want)
        << static_cast<int>(c.from) << (c.forward ? " forward" : " back");
  }
}

TEST(FocusKeeper, AToolbarControlGetsTheFocusBackAfterTheOperation) {
  for (FocusSlot slot : {FocusSlot::ChipList, FocusSlot::AutoSelect}) {
    FocusKeeper k;
    EXPECT_EQ(k.OnDisable(slot), FocusSlot::Editor);  // held by the editor meanwhile
    // The editor has the focus by now; taking it as the slot to restore would lose the toolbar
    // control remembered by the first call.
    EXPECT_EQ(k.OnDisable(FocusSlot::Editor), FocusSlot::None);  // a second disabling changes nothing
    EXPECT_EQ(k.OnEnable(FocusSlot::Editor, Except({})), slot);
    EXPECT_EQ(k.OnEnable(slot, Except({})), FocusSlot::None);  // already enabled
  }
}

TEST(FocusKeeper, FocusLostOnTheWayGoesBackOrToTheEditor) {
  FocusKeeper k;
  k.OnDisable(FocusSlot::AutoSelect);
  // The toolkit dropped the focus (nothing focused): back to the button.
  EXPECT_EQ(k.OnEnable(FocusSlot::None, Except({})), FocusSlot::AutoSelect);
  // Nothing was focused when the controls went grey, so there is no slot to return to and the
  // editor is the fallback.
  k.OnDisable(FocusSlot::None);
  EXPECT_EQ(k.OnEnable(FocusSlot::None, Except({})), FocusSlot::Editor);
  k.OnDisable(FocusSlot::ChipList);
  // The remembered chip list still refuses the focus, so the editor gets it.
  EXPECT_EQ(k.OnEnable(FocusSlot::None, Except({FocusSlot::ChipList})), FocusSlot::Editor);
}

TEST(FocusKeeper, WhereTheUserPutTheFocusMeanwhileItStays) {
  FocusKeeper k;
  EXPECT_EQ(k.OnDisable(FocusSlot::Editor), FocusSlot::None);
  EXPECT_EQ(k.OnEnable(FocusSlot::Link, Except({})), FocusSlot::None);
  k.OnDisable(FocusSlot::ChipList);
  // The chip list is remembered here, yet the focus has moved on to Link, and that choice wins
  // over the restore.
  EXPECT_EQ(k.OnEnable(FocusSlot::Link, Except({})), FocusSlot::None);
  k.OnDisable(FocusSlot::Link);
  EXPECT_EQ(k.OnEnable(FocusSlot::Link, Except({})), FocusSlot::None);
}
