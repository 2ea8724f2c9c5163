// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A static text that acts as a web link: link colours (normal, opened,
// hover), an underlined font of its own, sizing to its caption, the address
// as tooltip, a pointing-hand cursor, and a click that opens the address or
// reports why it could not. Toolkit-free: a host window hands it a
// platform::Window and forwards its events.
#include <functional>
#include <memory>
#include <string>

#include "platform/Control.h"
#include "platform/Font.h"
#include "platform/Geometry.h"
#include "platform/Window.h"

namespace tavro::controls {

// Static-control styles that the link reads.
enum : unsigned {
  SS_LEFT = 0x0000,
  SS_CENTER = 0x0001,
  SS_RIGHT = 0x0002,
  SS_NOTIFY = 0x0100,
  SS_CENTERIMAGE = 0x0200,
};

class CLinkLabel : public platform::ControlHandler {
 public:
  // Opens an address; returns the shell's result code (above 32: success).
  using Opener = std::function<int(const std::string& address, int showCmd)>;

  CLinkLabel();
  ~CLinkLabel() override;
  CLinkLabel(const CLinkLabel&) = delete;
  CLinkLabel& operator=(const CLinkLabel&) = delete;

  void SetTarget(const std::string& target);
  // A hover colour of kNoColor (-1) takes the system highlight colour now.
  void SetLinkColors(platform::Color normal, platform::Color opened,
                     platform::Color hover = platform::kNoColor);
  void SetOpened(bool opened);
  void SetUnderlined(bool underlined);
  void SetFitToText(bool fit);
  void FitToText();
  void LoadHandCursor();
  int OpenTarget(const std::string& target, int showCmd);
  void ShowOpenError(int code);
  static std::string OpenErrorText(int code);

  // Attaching a window (what the dialog's control binding does): the
  // caption, static style and font it had. Runs the preparation.
  void Attach(platform::Window* window, const std::string& caption, unsigned style,
              const platform::FontDesc& font);
  void Detach();
  void PreSubclassWindow();

  // The opener (default: the platform's, with its fallback).
  void SetOpener(Opener opener) { m_opener = std::move(opener); }
  // What shows behind the caption (default: the dialog face colour).
  void SetBackgroundColor(platform::Color c) { m_crBackground = c; }

  // The text colour the control is drawn in now.
  platform::Color OnReflectColor() const;
  // Opens the target off the user-interface thread; OnOpened gets the result.
  void OnLinkClicked();
  void OnOpened(int result);
  bool IsOpening() const { return m_bOpening; }

  // Handlers.
  void OnPaint(platform::DrawContext& dc) override;
  void OnMouseMove(unsigned keyFlags, platform::Point p) override;
  void OnLButtonDown(unsigned keyFlags, platform::Point p) override;
  void OnLButtonUp(unsigned keyFlags, platform::Point p) override;
  bool OnSetCursor() override;
  void OnCaptureLost() override;
  // The keyboard: Enter or Space opens the address like a click; the
  // focused link shows a frame around its caption.
  bool OnKeyDown(int virtualKey, unsigned repeat, unsigned flags) override;
  void OnSetFocus() override;
  void OnKillFocus() override;

  // Read-outs for hosts and tests.
  const std::string& GetCaption() const { return m_strCaption; }
  const std::string& GetTarget() const { return m_strTarget; }
  unsigned GetStyle() const { return m_dwStyle; }
  const platform::FontDesc& GetFont() const { return m_font; }
  bool IsHover() const { return m_bHover; }
  bool IsOpened() const { return m_bOpened; }
  bool HasHandCursor() const { return m_bHandCursor; }
  bool IsFocused() const { return m_bFocused; }

  platform::Color m_crNormal;
  platform::Color m_crOpened;
  platform::Color m_crHover;

 private:
  void RedrawNow();
  void LeaveHover(bool releaseCapture);

  bool m_bHover = false;
  bool m_bOpened = false;
  bool m_bUnderlined = true;
  bool m_bFitToText = true;
  std::string m_strTarget;
  platform::FontDesc m_font;
  bool m_bHandCursor = false;
  bool m_bPressed = false;
  bool m_bFocused = false;

  platform::Window* m_pWnd = nullptr;
  std::string m_strCaption;
  unsigned m_dwStyle = 0;
  platform::Color m_crBackground = platform::kNoColor;
  Opener m_opener;
  bool m_bOpening = false;
  // What a late result checks: it finds the link gone once this is.
  std::shared_ptr<int> m_alive = std::make_shared<int>(0);
};

}  // namespace tavro::controls
