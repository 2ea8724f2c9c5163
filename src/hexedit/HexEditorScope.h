#pragma once
// The lock every public entry of CHexEditor takes. The outermost entry on
// the user-interface thread first performs window work left by a change made
// on another thread, and at its end releases the lock before it repaints, so
// the paint (which takes the lock again) never runs under a held lock and a
// handler that changes several things paints once. An entry on another thread
// hands its window work to the user-interface thread instead.
#include <mutex>

#include "hexedit/HexEditor.h"

namespace tavro::hexedit {

class CHexEditor::Scope {
 public:
  explicit Scope(CHexEditor& editor) : m_ed(editor), m_lock(editor.m_mutex) {
    if (++m_ed.m_nLockDepth == 1 && m_ed.OnUiThread()) m_ed.FlushWindowWork();
  }
  ~Scope();
  Scope(const Scope&) = delete;
  Scope& operator=(const Scope&) = delete;

 private:
  CHexEditor& m_ed;
  std::unique_lock<std::recursive_mutex> m_lock;
};

// Floor division and its remainder (b > 0): rows above the top are negative.
inline int FloorDiv(int a, int b) {
  int q = a / b;
  return (a % b != 0 && a < 0) ? q - 1 : q;
}

}  // namespace tavro::hexedit
