// SPDX-License-Identifier: GPL-3.0-or-later
// The program driven with real keys and the pointer (xdotool against the X
// server of the test run): the bar's exit item, the accelerators whatever
// has the focus, F6 between the controls, and picks in the chip list; the
// menus' mnemonics from every control, Tab in the About box, the file
// dialogs' titles.
#include "app_harness.h"

#include <cstdio>
#include <cstdlib>

#include "res/Resources.h"

namespace tavro::guitest {
namespace {

bool HaveXdotool() { return std::system("command -v xdotool >/dev/null 2>&1") == 0; }

int Xdo(const std::string& args) { return std::system(("xdotool " + args + " >/dev/null 2>&1").c_str()); }

std::vector<int> Ints(const std::string& csv) {
  std::vector<int> v;
  std::stringstream ss(csv);
  for (std::string x; std::getline(ss, x, ',');) v.push_back(std::stoi(x));
  return v;
}

// Gives the program's main window the keyboard (there is no window manager).
bool FocusWindow(App& app) {
  return Xdo("search --sync --onlyvisible --pid " + std::to_string(app.Pid()) +
             " --name Harvel windowfocus --sync") == 0;
}

// What xdotool prints for args, one entry a line.
std::vector<std::string> XdoLines(const std::string& args) {
  std::vector<std::string> lines;
  if (FILE* p = ::popen(("xdotool " + args + " 2>/dev/null").c_str(), "r")) {
    std::string all;
    char buf[512];
    for (std::size_t n; (n = std::fread(buf, 1, sizeof buf, p)) > 0;) all.append(buf, n);
    ::pclose(p);
    std::stringstream ss(all);
    for (std::string l; std::getline(ss, l);)
      if (!l.empty()) lines.push_back(l);
  }
  return lines;
}

struct ShownWindow {
  std::string id, title;
};

// The program's windows on screen, with their titles (empty when untitled).
std::vector<ShownWindow> ShownWindows(App& app) {
  std::vector<ShownWindow> shown;
  for (const std::string& id : XdoLines("search --onlyvisible --pid " + std::to_string(app.Pid()))) {
    const std::vector<std::string> name = XdoLines("getwindowname " + id);
    shown.push_back({id, name.empty() ? std::string() : name.front()});
  }
  return shown;
}

// Gives the keyboard to the program's window titled title, or with
// otherThan set, to one not titled that (without a window manager a
// dialog does not get the keyboard by itself).
bool FocusShownWindow(App& app, const std::string& title, bool otherThan = false) {
  for (const ShownWindow& w : ShownWindows(app))
    if ((w.title == title) != otherThan) return Xdo("windowfocus --sync " + w.id) == 0;
  return false;
}

// A pause for the toolkit to act on keys that should change nothing.
void Settle() { std::this_thread::sleep_for(500ms); }

void ClickCentre(const std::string& rect) {
  const auto r = Ints(rect);
  ASSERT_EQ(r.size(), 4u);
  Xdo("mousemove --sync " + std::to_string(r[0] + r[2] / 2) + " " + std::to_string(r[1] + r[3] / 2) +
      " click 1");
}

std::vector<std::uint8_t> Pattern(std::size_t n, int seed) {
  std::vector<std::uint8_t> b(n);
  for (std::size_t i = 0; i < n; ++i) b[i] = static_cast<std::uint8_t>((i * 7 + seed) & 0xFF);
  return b;
}

#define NEED_XDOTOOL()                                            \
  do {                                                            \
    TAVRO_NEED_DISPLAY();                                         \
    if (!HaveXdotool()) GTEST_SKIP() << "xdotool missing";        \
  } while (0)

TEST(AppKeyboard, TheBarsExitItemRunsOnlyWhenChosen) {
  NEED_XDOTOOL();
  const fs::path home = FreshDir("exit");
  App app("absent", home);
  State s = app.WaitUntil([](State& st) { return st["pane2"] == "BM1"; });
  ASSERT_TRUE(FocusWindow(app));
  // Moving through the bar with the keys opens the exit item's menu too.
  for (const char* keys : {"alt+h Right", "alt+f Left", "F10 Left", "alt+e Right Right"}) {
    Xdo(std::string("key --delay 120 ") + keys);
    Settle();
    EXPECT_FALSE(app.Query().empty()) << keys << " ended the program";
    Xdo("key --delay 80 Escape Escape Escape");
    Settle();
    ASSERT_TRUE(FocusWindow(app));
  }
  // The pointer slid along the bar while a menu is open.
  const auto frame = Ints(s["frame"]);
  const auto chips = Ints(s["screen.chiplist"]);
  const int barY = frame[1] + (chips[1] - frame[1]) / 4;
  Xdo("key alt+h");
  Settle();
  for (int x = frame[0] + 5; x < frame[0] + frame[2] - 5; x += 12)
    Xdo("mousemove --sync " + std::to_string(x) + " " + std::to_string(barY));
  Settle();
  EXPECT_FALSE(app.Query().empty()) << "hovering over the exit item ended the program";
  Xdo("key --delay 80 Escape Escape Escape");
  Settle();
  ASSERT_TRUE(FocusWindow(app));
  // Chosen: Enter on its item.
  Xdo("key --delay 150 F10 Left Return");
  EXPECT_EQ(app.WaitExit(), std::optional<int>(0));

  App again("absent", home);  // and Alt+X
  again.WaitUntil([](State& st) { return st["pane2"] == "BM1"; });
  ASSERT_TRUE(FocusWindow(again));
  Xdo("key alt+x");
  EXPECT_EQ(again.WaitExit(), std::optional<int>(0));
}

TEST(AppKeyboard, AcceleratorsWorkAfterAutoSelectAndAnOperationFromTheChipList) {
  NEED_XDOTOOL();
  const fs::path home = FreshDir("accel");
  const fs::path chip = home / "chip.bin", dump = home / "dump.bin";
  WriteFile(chip, Pattern(2048, 1));
  WriteFile(dump, Pattern(2048, 9));
  App app("24C16:" + chip.string(), home);
  State s = app.WaitUntil([](State& st) { return st["chip"] == "3" && st["busy"] == "0"; });
  ASSERT_TRUE(FocusWindow(app));
  ClickCentre(s["screen.autoselect"]);  // the button, with the pointer
  s = app.WaitUntil([](State& st) { return st["focus"] == "autoselect" && st["busy"] == "0"; });
  EXPECT_EQ(s["focus"], "autoselect");
  app.Send({"dialog " + dump.string()});
  Xdo("key ctrl+o");
  s = app.WaitUntil([&](State& st) { return st["image"] == Hex(Pattern(2048, 9)); });
  EXPECT_TRUE(s["image"] == Hex(Pattern(2048, 9))) << "Ctrl+O did not reach the frame";

  // F6 to the chip list, a read started there; the focus comes back to it.
  ASSERT_TRUE(FocusWindow(app));
  for (int i = 0; i < 4 && app.Query()["focus"] != "chiplist"; ++i) {
    Xdo("key F6");
    app.WaitUntil([](State& st) { return !st["focus"].empty(); }, 2s);
  }
  ASSERT_EQ(app.Query()["focus"], "chiplist");
  app.Send({"cmd 32779"});  // read, as the menu gives it
  s = app.WaitUntil([&](State& st) { return st["busy"] == "0" && st["image"] == Hex(Pattern(2048, 1)); });
  EXPECT_TRUE(s["image"] == Hex(Pattern(2048, 1)));
  EXPECT_EQ(s["focus"], "chiplist");
  app.Send({"dialog " + (home / "saved.bin").string()});
  Xdo("key ctrl+s");
  app.WaitUntil([&](State&) { return fs::exists(home / "saved.bin"); });
  EXPECT_TRUE(ReadFile(home / "saved.bin") == Pattern(2048, 1)) << "Ctrl+S did not reach the frame";
  app.Send({"close"});
  EXPECT_EQ(app.WaitExit(), std::optional<int>(0));
}

TEST(AppKeyboard, F6AndShiftF6MoveTheFocusTabStaysInTheEditor) {
  NEED_XDOTOOL();
  const fs::path home = FreshDir("f6");
  App app("absent", home);
  app.WaitUntil([](State& st) { return st["pane2"] == "BM1"; });
  ASSERT_TRUE(FocusWindow(app));
  // From wherever it starts, F6 reaches the editor within one round.
  for (int i = 0; i < 5 && app.Query()["focus"] != "editor"; ++i) {
    Xdo("key F6");
    Settle();
  }
  ASSERT_EQ(app.Query()["focus"], "editor");
  std::vector<std::string> seen;
  for (int i = 0; i < 4; ++i) {
    Xdo("key F6");
    Settle();
    seen.push_back(app.Query()["focus"]);
  }
  EXPECT_EQ(seen, (std::vector<std::string>{"chiplist", "autoselect", "link", "editor"}));
  seen.clear();
  for (int i = 0; i < 4; ++i) {
    Xdo("key shift+F6");
    Settle();
    seen.push_back(app.Query()["focus"]);
  }
  EXPECT_EQ(seen, (std::vector<std::string>{"link", "autoselect", "chiplist", "editor"}));
  Xdo("key Tab Tab Tab");  // the editor's own: hex column, characters, hex
  Settle();
  EXPECT_EQ(app.Query()["focus"], "editor");
  app.Send({"close"});
  EXPECT_EQ(app.WaitExit(), std::optional<int>(0));
}

TEST(AppKeyboard, PickingTheSelectedChipTypeAgainReplacesTheImage) {
  NEED_XDOTOOL();
  const fs::path home = FreshDir("repick");
  App app("absent", home);
  State s = app.WaitUntil([](State& st) { return st["pane2"] == "BM1"; });
  ASSERT_TRUE(FocusWindow(app));
  app.Send({"caret 0 2", "char 97", "char 98"});  // byte 0 becomes 0xAB
  s = app.Query();
  ASSERT_EQ(s["image"].substr(0, 4), "abff");
  ASSERT_EQ(s["chip"], "1");
  // The pointer opens the list; Enter picks the entry it shows selected.
  ClickCentre(s["screen.chiplist"]);
  Settle();
  Xdo("key Return");
  app.WaitForBox(1);  // the edited image is asked about first: not saved
  app.Send({"answer 7"});
  s = app.WaitUntil([](State& st) { return st["image"].substr(0, 4) == "ffff"; }, 5s);
  EXPECT_EQ(s["image"], std::string(1024, 'f'));
  EXPECT_EQ(s["chip"], "1");
  // A click on an entry of the open list (the third, 24C08) picks it too.
  ClickCentre(s["screen.chiplist"]);
  Settle();
  const auto r = Ints(s["screen.chiplist"]);
  Xdo("key Down");
  Settle();
  Xdo("key Return");
  s = app.WaitUntil([](State& st) { return st["chip"] == "2"; }, 5s);
  EXPECT_EQ(s["imageLength"], "1024");
  (void)r;
  app.Send({"close"});
  EXPECT_EQ(app.WaitExit(), std::optional<int>(0));
}

// The program without a programmer, and with no opener and no browser to
// be found: opening a link fails.
std::unique_ptr<App> StartWithoutOpener(const fs::path& home) {
  fs::create_directories(home / "nobin");
  const std::string path = std::getenv("PATH") ? std::getenv("PATH") : "";
  ::setenv("PATH", (home / "nobin").c_str(), 1);
  auto app = std::make_unique<App>("absent", home);
  ::setenv("PATH", path.c_str(), 1);
  return app;
}

TEST(AppKeyboard, TheLinksErrorBoxBelongsToTheAboutBox) {
  NEED_XDOTOOL();
  const fs::path home = FreshDir("linkbox");
  auto started = StartWithoutOpener(home);
  App& app = *started;
  app.WaitUntil([](State& st) { return st["pane2"] == "BM1"; });
  app.Send({"cmd 57664"});  // About
  app.WaitUntil([](State& st) { return st["modal"] == "1"; });
  const std::string about(res::AboutTemplate().caption);
  // A click on the About box's first link.
  ClickCentre(app.WaitUntil([](State& st) { return !st["screen.aboutlink"].empty(); })["screen.aboutlink"]);
  State s = app.WaitForBox(1);
  ASSERT_EQ(s["boxes"], "1");
  EXPECT_EQ(s["box0"], "tavro|Unable to open hyperlink:");  // its first line
  EXPECT_EQ(s["boxinfo0"], "48|" + about);  // the exclamation mark, owned by the About box
  app.Send({"answer 1"});
  s = app.WaitUntil([](State& st) { return st["modal"] == "1"; });
  EXPECT_EQ(s["modal"], "1");  // the About box is still up
  app.Send({"endmodal"});
  app.WaitIdle();
  app.Send({"close"});
  EXPECT_EQ(app.WaitExit(), std::optional<int>(0));
}

// A pick with the pointer: the chip list opened, its first entry (24C02)
// clicked.
void PickFirstEntry(State& s) {
  ClickCentre(s["screen.chiplist"]);
  Settle();
  const auto list = Ints(s["screen.chiplist"]);
  Xdo("mousemove --sync " + std::to_string(list[0] + list[2] / 2) + " " + std::to_string(list[1] + list[3] + 8) +
      " click 1");
}

// Alt+H, then A ("关于(&A)..."): the About box opens; it is closed again.
void AboutByMnemonic(App& app, const std::string& from) {
  Xdo("key --delay 150 alt+h a");
  State s = app.WaitUntil([](State& st) { return st["modal"] == "1"; }, 5s);
  EXPECT_EQ(s["modal"], "1") << "Alt+H did nothing with the focus in the " << from;
  if (s["modal"] == "1") {
    app.Send({"endmodal"});
  } else {
    Xdo("key --delay 80 Escape Escape");
  }
  app.WaitIdle();
  FocusWindow(app);
}

// F6 until the focus is in slot (at most one round).
bool F6To(App& app, const std::string& slot) {
  for (int i = 0; i < 5; ++i) {
    if (app.Query()["focus"] == slot) return true;
    Xdo("key F6");
    app.WaitUntil([](State& st) { return !st["focus"].empty(); }, 2s);
  }
  return app.Query()["focus"] == slot;
}

TEST(AppKeyboard, TheMenusMnemonicsWorkFromEveryControl) {
  NEED_XDOTOOL();
  const fs::path home = FreshDir("mnemonic");
  const fs::path chip = home / "chip.bin", dump = home / "dump.bin";
  WriteFile(chip, Pattern(256, 1));
  WriteFile(dump, Pattern(256, 9));
  App app("24C02:" + chip.string(), home);
  State s = app.WaitUntil([](State& st) { return st["chip"] == "0" && st["busy"] == "0"; });
  ASSERT_TRUE(FocusWindow(app));
  app.Send({"caret 0 2", "char 97", "char 98"});  // byte 0 becomes 0xAB
  ASSERT_EQ(app.Query()["image"].substr(0, 4), "abff");
  // A pick with the pointer: the list opened, its first entry (24C02, the
  // type selected) clicked; the image is replaced and the list keeps the focus.
  PickFirstEntry(s);
  s = app.WaitUntil([](State& st) { return st["image"].substr(0, 4) == "ffff"; }, 5s);
  ASSERT_EQ(s["image"].substr(0, 4), "ffff") << "the entry was not picked";
  ASSERT_EQ(s["focus"], "chiplist");
  ASSERT_EQ(s["chip"], "0");
  AboutByMnemonic(app, "chip list after a pick");
  // Every control reached with F6.
  for (const char* slot : {"editor", "chiplist", "autoselect", "link"}) {
    ASSERT_TRUE(F6To(app, slot)) << slot;
    AboutByMnemonic(app, slot);
    EXPECT_EQ(app.Query()["imageLength"], "256") << slot;
  }
  // The other menus from the chip list: Alt+F, O opens a file; Alt+E, R
  // reads the chip; Alt+X ends the program.
  ASSERT_TRUE(F6To(app, "chiplist"));
  app.Send({"dialog " + dump.string()});
  Xdo("key --delay 150 alt+f o");
  s = app.WaitUntil([&](State& st) { return st["image"] == Hex(Pattern(256, 9)); }, 5s);
  EXPECT_EQ(s["image"], Hex(Pattern(256, 9))) << "Alt+F, O from the chip list";
  app.WaitIdle();
  ASSERT_TRUE(FocusWindow(app));
  ASSERT_TRUE(F6To(app, "chiplist"));
  Xdo("key --delay 150 alt+e r");
  s = app.WaitUntil([&](State& st) { return st["busy"] == "0" && st["image"] == Hex(Pattern(256, 1)); }, 5s);
  EXPECT_EQ(s["image"], Hex(Pattern(256, 1))) << "Alt+E, R from the chip list";
  ASSERT_TRUE(F6To(app, "chiplist"));
  Xdo("key alt+x");
  EXPECT_EQ(app.WaitExit(10s), std::optional<int>(0)) << "Alt+X from the chip list";
}

// The toolbar's buttons (left of the chip list) as the screen shows them,
// the pointer away from them.
bool ShotToolButtons(App& app, const fs::path& file) {
  const State s = app.Query();
  if (s.empty()) return false;
  const auto screen = Ints(s.at("screen")), frame = Ints(s.at("frame")), list = Ints(s.at("screen.chiplist"));
  // (Not --sync: that waits for a move, and the pointer may be there already.)
  Xdo("mousemove " + std::to_string(screen[0] - 1) + " " + std::to_string(screen[1] - 1));
  std::this_thread::sleep_for(700ms);  // a button's hover fades
  const std::string crop = std::to_string(list[0] - frame[0] - 4) + "x" + std::to_string(list[3]) + "+" +
                           std::to_string(frame[0]) + "+" + std::to_string(list[1]);
  return std::system(("import -window root png:- | convert - -crop " + crop + " +repage " + file.string()).c_str()) == 0;
}

bool SamePixels(const fs::path& a, const fs::path& b) {
  return std::system(("compare -metric AE " + a.string() + " " + b.string() + " null: >/dev/null 2>&1").c_str()) == 0;
}

TEST(AppKeyboard, TheToolbarIsDrawnAsItIsAfterAPickAndAnOperation) {
  NEED_XDOTOOL();
  if (std::system("command -v import >/dev/null && command -v compare >/dev/null") != 0)
    GTEST_SKIP() << "imagemagick missing";
  const fs::path home = FreshDir("toolbar");
  const fs::path chip = home / "chip.bin";
  WriteFile(chip, Pattern(256, 3));
  App app("24C02:" + chip.string(), home);
  State s = app.WaitUntil([](State& st) { return st["chip"] == "0" && st["busy"] == "0"; });
  ASSERT_TRUE(FocusWindow(app));
  ASSERT_TRUE(ShotToolButtons(app, home / "start.png"));
  // A pick with the pointer (the first entry, the type selected).
  PickFirstEntry(s);
  s = app.WaitUntil([](State& st) { return st["focus"] == "chiplist"; }, 5s);
  ASSERT_EQ(s["focus"], "chiplist");
  ASSERT_TRUE(ShotToolButtons(app, home / "picked.png"));
  EXPECT_TRUE(SamePixels(home / "start.png", home / "picked.png")) << "after a pick";
  // A read (the toolbar off while it runs, on again after) and an
  // auto-select.
  app.Send({"cmd 32779"});
  s = app.WaitUntil([&](State& st) { return st["busy"] == "0" && st["image"] == Hex(Pattern(256, 3)); });
  ASSERT_EQ(s["image"], Hex(Pattern(256, 3)));
  for (int id : {32779, 32780, 32796, 32781}) EXPECT_EQ(s["tool." + std::to_string(id)], "1") << id;
  ASSERT_TRUE(ShotToolButtons(app, home / "read.png"));
  EXPECT_TRUE(SamePixels(home / "start.png", home / "read.png")) << "after a read";
  ClickCentre(s["screen.autoselect"]);
  app.WaitUntil([](State& st) { return st["focus"] == "autoselect" && st["busy"] == "0"; });
  ASSERT_TRUE(ShotToolButtons(app, home / "auto.png"));
  EXPECT_TRUE(SamePixels(home / "start.png", home / "auto.png")) << "after an auto-select";
  app.Send({"close"});
  EXPECT_EQ(app.WaitExit(), std::optional<int>(0));
}

TEST(AppKeyboard, TabCyclesThroughTheAboutBoxsButtonAndLinks) {
  NEED_XDOTOOL();
  const fs::path home = FreshDir("abouttab");
  auto started = StartWithoutOpener(home);  // a link that opens shows its box
  App& app = *started;
  app.WaitUntil([](State& st) { return st["pane2"] == "BM1"; });
  const std::string about(res::AboutTemplate().caption);
  // The box opens with 确定 focused; the links come after it in Tab's order.
  struct Case {
    const char* keys;
    bool onLink;  // Enter then opens a link, else it closes the box
  };
  const Case cases[] = {
      {"Tab", true},
      {"Tab Tab", true},
      {"Tab Tab Tab", false},
      {"Tab Tab Tab Tab", true},
      {"shift+Tab", true},
      {"shift+Tab shift+Tab", true},
      {"shift+Tab shift+Tab shift+Tab", false},
      {"Tab Tab shift+Tab shift+Tab", false},
  };
  for (const Case& c : cases) {
    app.Send({"cmd 57664"});  // About
    State s = app.WaitUntil([](State& st) { return st["modal"] == "1" && !st["screen.aboutlink"].empty(); });
    ASSERT_EQ(s["modal"], "1");
    const std::size_t boxes = std::stoul(s["boxes"]);
    ASSERT_TRUE(FocusShownWindow(app, about)) << c.keys;
    Xdo(std::string("key --delay 120 ") + c.keys + " Return");
    if (c.onLink) {
      s = app.WaitForBox(boxes + 1);
      EXPECT_EQ(std::stoul(s["boxes"]), boxes + 1) << c.keys << ": Enter did not open a link";
      app.Send({"answer 1"});
      s = app.WaitUntil([](State& st) { return st["modal"] == "1"; });
      app.Send({"endmodal"});
    } else {
      s = app.WaitUntil([](State& st) { return st["modal"] == "0"; }, 5s);
      EXPECT_EQ(s["modal"], "0") << c.keys << ": Enter did not reach 确定";
      EXPECT_EQ(std::stoul(s["boxes"]), boxes) << c.keys << ": Enter opened a link";
      if (s["modal"] == "1") {  // the link's box, then the About box
        if (std::stoul(s["boxes"]) > boxes) app.Send({"answer 1"});
        app.WaitUntil([](State& st) { return st["modal"] == "1"; }, 2s);
        app.Send({"endmodal"});
      }
    }
    app.WaitIdle();
  }
  app.Send({"close"});
  EXPECT_EQ(app.WaitExit(), std::optional<int>(0));
}

TEST(AppKeyboard, TheFileDialogsAreTitled) {
  NEED_XDOTOOL();
  struct Case {
    const char* language;
    const char* key;
    const char* title;
  };
  const Case cases[] = {
      {"LANG=C", "ctrl+o", "打开"},
      {"LANG=C", "ctrl+s", "另存为"},
      {"LANGUAGE=en", "ctrl+o", "Open"},
      {"LANGUAGE=en", "ctrl+s", "Save As"},
  };
  for (const Case& c : cases) {
    const fs::path home = FreshDir("dialogtitle");
    App app("absent", home, {}, {c.language});
    app.WaitUntil([](State& st) { return st["pane2"] == "BM1"; });
    ASSERT_TRUE(FocusWindow(app));
    const std::string frameTitle = app.Query()["title"];
    Xdo(std::string("key ") + c.key);
    // GTK's file dialog is no top-level window of wx's (the test channel
    // does not see it): it is the program's other window on screen.
    auto others = [&] {
      std::vector<std::string> titles;
      for (const ShownWindow& w : ShownWindows(app))
        if (w.title != frameTitle) titles.push_back(w.title);
      return titles;
    };
    std::vector<std::string> titles;
    for (int i = 0; i < 200 && titles.empty(); ++i) {
      std::this_thread::sleep_for(100ms);
      titles = others();
    }
    ASSERT_EQ(titles.size(), 1u) << c.language << " " << c.key << ": no dialog";
    EXPECT_EQ(titles.front(), c.title) << c.language << " " << c.key;
    // Cancelled with Escape.
    ASSERT_TRUE(FocusShownWindow(app, frameTitle, true));
    Xdo("key Escape");
    for (int i = 0; i < 100 && !titles.empty(); ++i) {
      std::this_thread::sleep_for(100ms);
      titles = others();
    }
    EXPECT_TRUE(titles.empty()) << "Escape left the dialog open";
    app.Send({"close"});
    EXPECT_EQ(app.WaitExit(), std::optional<int>(0));
  }
}

// A click in the vertical scroll bar's trough near its bottom, with GTK's
// animations on; the state once the view has settled.
State ClickTroughAndSettle(App& app) {
  State s = app.Query();
  const auto r = Ints(s["screen.hexeditor"]);
  // The bar's middle, a little above the horizontal bar and the lower arrow.
  Xdo("mousemove --sync " + std::to_string(r[0] + r[2] - 10) + " " + std::to_string(r[1] + r[3] - 60) +
      " click 1");
  std::string last;
  int same = 0;
  // Settled: the same top row in several answers a while apart.
  for (int i = 0; i < 100 && same < 5; ++i) {
    std::this_thread::sleep_for(100ms);
    s = app.Query();
    same = s["topOffset"] == last ? same + 1 : 0;
    last = s["topOffset"];
  }
  return s;
}

void WriteGtkSettings(const fs::path& home, bool warps) {
  fs::create_directories(home / "config" / "gtk-3.0");
  std::ofstream f(home / "config" / "gtk-3.0" / "settings.ini");
  f << "[Settings]\ngtk-enable-animations=true\ngtk-primary-button-warps-slider="
    << (warps ? "true" : "false") << "\n";
}

TEST(AppKeyboard, AClickInTheScrollBarsTroughMovesByAPage) {
  NEED_XDOTOOL();
  const fs::path home = FreshDir("trough");
  WriteGtkSettings(home, false);
  App app("24C128", home);
  State s = app.WaitUntil([](State& st) { return st["imageLength"] == "16384" && st["busy"] == "0"; });
  ASSERT_EQ(s["topOffset"], "0");
  const int page = std::stoi(s["rowsPerPage"]) * 8;
  s = ClickTroughAndSettle(app);
  EXPECT_EQ(std::stoi(s["topOffset"]), page);
  EXPECT_EQ(std::stoi(s["vscrollPos"]) * 8, std::stoi(s["topOffset"]));  // the bar shows the view
  s = ClickTroughAndSettle(app);
  EXPECT_EQ(std::stoi(s["topOffset"]), 2 * page);
  app.Send({"close"});
  EXPECT_EQ(app.WaitExit(), std::optional<int>(0));
}

TEST(AppKeyboard, AClickInTheTroughJumpsThereWhenTheToolkitSaysSo) {
  NEED_XDOTOOL();
  const fs::path home = FreshDir("warp");
  WriteGtkSettings(home, true);
  App app("24C128", home);
  app.WaitUntil([](State& st) { return st["imageLength"] == "16384" && st["busy"] == "0"; });
  State s = ClickTroughAndSettle(app);
  const int top = std::stoi(s["topOffset"]);
  EXPECT_EQ(std::stoi(s["vscrollPos"]) * 8, top);
  // Near the bottom of the trough: far down the image, and the same place
  // again for a second click there.
  EXPECT_GT(top, 16384 / 2);
  State again = ClickTroughAndSettle(app);
  EXPECT_EQ(again["topOffset"], s["topOffset"]);
  app.Send({"close"});
  EXPECT_EQ(app.WaitExit(), std::optional<int>(0));
}

// ---- the editor: undo, the question before an edited image goes, marks, go to, find ----

// Gives a dialog or box (a window of its own, named title) the keyboard.
bool FocusDialog(App& app, const std::string& title) {
  app.WaitUntil([](State& st) { return st["modal"] == "1"; });
  return Xdo("search --sync --onlyvisible --pid " + std::to_string(app.Pid()) + " --name '" + title +
             "' windowfocus --sync") == 0;
}

bool Starred(State& s) { return s["title"].rfind("*", 0) == 0; }

TEST(AppKeyboard, UndoRedoAndTheQuestionBeforeAnEditedImageGoes) {
  NEED_XDOTOOL();
  const fs::path home = FreshDir("undo");
  const fs::path chip = home / "chip.bin";
  WriteFile(chip, Pattern(512, 3));
  App app("24C04:" + chip.string(), home);
  State s = app.WaitUntil([](State& st) { return st["chip"] == "1" && st["busy"] == "0"; });
  const std::string untitled = s["title"];
  ASSERT_TRUE(FocusWindow(app));
  app.Send({"caret 0 2"});
  Xdo("type ab");
  s = app.WaitUntil([](State& st) { return st["image"].rfind("ab", 0) == 0; });
  EXPECT_TRUE(Starred(s)) << s["title"];
  Xdo("key ctrl+z ctrl+z");
  s = app.WaitUntil([](State& st) { return st["image"].rfind("ff", 0) == 0; });
  EXPECT_EQ(s["title"], untitled);
  EXPECT_EQ(s["modified"], "0");
  Xdo("key ctrl+y");
  s = app.WaitUntil([](State& st) { return st["image"].rfind("af", 0) == 0; });
  EXPECT_TRUE(Starred(s));
  Xdo("key ctrl+shift+z");
  s = app.WaitUntil([](State& st) { return st["image"].rfind("ab", 0) == 0; });

  // Ctrl+N asks; Escape cancels and leaves everything as it was.
  Xdo("key ctrl+n");
  s = app.WaitForBox(1);
  EXPECT_EQ(s["box0"], "tavro|数据已修改,是否保存?");
  ASSERT_TRUE(FocusDialog(app, "tavro"));
  Xdo("key Escape");
  s = app.WaitIdle();
  EXPECT_EQ(s["image"].substr(0, 2), "ab");
  EXPECT_TRUE(Starred(s));
  // A read asks too; Alt+N does not save, and the read goes on.
  ASSERT_TRUE(FocusWindow(app));
  app.Send({"cmd 32779"});
  ASSERT_TRUE(FocusDialog(app, "tavro"));
  Xdo("key alt+n");
  s = app.WaitUntil([](State& st) { return st["busy"] == "0" && st["image"].rfind("03", 0) == 0; });
  EXPECT_EQ(s["image"], Hex(Pattern(512, 3)));
  EXPECT_FALSE(Starred(s));
  EXPECT_EQ(s["boxes"], "2");
  // The read is one step: undone, the edit is back.
  ASSERT_TRUE(FocusWindow(app));
  Xdo("key ctrl+z");
  s = app.WaitUntil([](State& st) { return st["image"].rfind("ab", 0) == 0; });
  EXPECT_TRUE(Starred(s));

  // Closing asks; Escape keeps the window, not saving closes it.
  app.Send({"close"});
  ASSERT_TRUE(FocusDialog(app, "tavro"));
  Xdo("key Escape");
  s = app.WaitIdle();
  EXPECT_EQ(s["windows"], "1");
  app.Send({"close"});
  ASSERT_TRUE(FocusDialog(app, "tavro"));
  Xdo("key alt+n");
  EXPECT_EQ(app.WaitExit(), std::optional<int>(0));
}

TEST(AppKeyboard, VerifyMarksF8GoToAndFind) {
  NEED_XDOTOOL();
  const fs::path home = FreshDir("marks");
  const fs::path chip = home / "chip.bin";
  WriteFile(chip, Pattern(512, 1));
  App app("24C04:" + chip.string(), home);
  State s = app.WaitUntil([](State& st) { return st["chip"] == "1" && st["busy"] == "0"; });
  app.Send({"cmd 32779"});  // read
  s = app.WaitUntil([](State& st) { return st["busy"] == "0" && st["image"].rfind("01", 0) == 0; });
  ASSERT_TRUE(FocusWindow(app));
  app.Send({"caret 16 2"});
  Xdo("type 0000");
  app.Send({"caret 40 2"});
  Xdo("type 00");
  s = app.WaitUntil([](State& st) { return st["image"].substr(80, 2) == "00"; });
  app.Send({"cmd 32781"});  // verify
  s = app.WaitUntil([](State& st) { return st["marks"] == "3,2"; });
  EXPECT_EQ(s["pane0"], "失败: 3 字节不同,共 2 处");
  EXPECT_EQ(s["caret"], "16");
  Xdo("key F8");
  s = app.WaitUntil([](State& st) { return st["caret"] == "40"; });
  Xdo("key F8");
  s = app.WaitUntil([](State& st) { return st["caret"] == "16"; });
  EXPECT_EQ(s["pane0"], "已到末尾,从头继续");
  Xdo("key shift+F8");
  s = app.WaitUntil([](State& st) { return st["caret"] == "40"; });
  EXPECT_EQ(s["pane0"], "已到开头,从末尾继续");

  // Go to: hex without 0x; an address past the image is refused in place.
  Xdo("key ctrl+g");
  ASSERT_TRUE(FocusDialog(app, "转到地址"));
  EXPECT_EQ(app.Query()["modaltitle"], "转到地址");
  Xdo("type 1f0");
  Xdo("key Return");
  s = app.WaitIdle();
  EXPECT_EQ(s["caret"], "496");
  ASSERT_TRUE(FocusWindow(app));
  Xdo("key ctrl+g");
  ASSERT_TRUE(FocusDialog(app, "转到地址"));
  Xdo("type 200");
  Xdo("key Return");
  Settle();
  EXPECT_EQ(app.Query()["modal"], "1");
  Xdo("key Escape");
  s = app.WaitIdle();
  EXPECT_EQ(s["caret"], "496");

  // Find: from the caret, wrapping with a note; F3 again, not found.
  ASSERT_TRUE(FocusWindow(app));
  Xdo("key ctrl+f");
  ASSERT_TRUE(FocusDialog(app, "查找"));
  Xdo("type '00 ?? 7F'");  // byte 18 is 0x7F
  Xdo("key Return");
  s = app.WaitUntil([](State& st) { return st["selection"] == "16,19"; });
  EXPECT_EQ(s["pane0"], "已到末尾,从头继续");
  ASSERT_TRUE(FocusWindow(app));
  Xdo("key F3");
  s = app.WaitUntil([](State& st) { return st["pane0"] == "已到末尾,从头继续" && st["selection"] == "16,19"; });
  Xdo("key ctrl+f");
  ASSERT_TRUE(FocusDialog(app, "查找"));
  Xdo("key ctrl+a");
  Xdo("type 'ee ee'");
  Xdo("key Return");
  s = app.WaitUntil([](State& st) { return st["pane0"] == "未找到: ee ee"; });
  EXPECT_EQ(s["selection"], "16,19");
  EXPECT_EQ(s["marks"], "3,2");  // finding changes nothing

  app.Send({"close"});
  app.WaitForBox(1);
  app.Send({"answer 7"});
  EXPECT_EQ(app.WaitExit(), std::optional<int>(0));
}

}  // namespace
}  // namespace tavro::guitest
