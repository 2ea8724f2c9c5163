// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/GtkStyle.h"

#if defined(__WXGTK__)
#include <dlfcn.h>
#endif

namespace tavro::app {

// Finds the four GTK functions by name among the libraries already loaded, builds a CSS provider
// from the rules below and adds it to the default screen, so it applies to the whole program, not
// one window. Call it once the toolkit has opened its display.
void ApplyCompactGtkStyle() {
#if defined(__WXGTK__)
  // GTK is loaded by the toolkit already; its development headers are not
  // needed for these four calls.
  using CssNew = void* (*)();
  using CssLoad = int (*)(void*, const char*, long, void**);
  using Screen = void* (*)();
  using AddProvider = void (*)(void*, void*, unsigned);
  auto cssNew = reinterpret_cast<CssNew>(::dlsym(RTLD_DEFAULT, "gtk_css_provider_new"));
  auto cssLoad = reinterpret_cast<CssLoad>(::dlsym(RTLD_DEFAULT, "gtk_css_provider_load_from_data"));
  auto screen = reinterpret_cast<Screen>(::dlsym(RTLD_DEFAULT, "gdk_screen_get_default"));
  auto add = reinterpret_cast<AddProvider>(::dlsym(RTLD_DEFAULT, "gtk_style_context_add_provider_for_screen"));
  if (!cssNew || !cssLoad || !screen || !add) return;
  void* display = screen();
  // With no default screen yet, nothing is installed and no later retry is arranged.
  if (!display) return;
  static const char kCss[] =
      "toolbar { padding: 1px 2px; }\n"
      "toolbar button { padding: 3px; min-width: 0; min-height: 0; }\n"
      "toolbar separator { margin: 0 2px; }\n"
      "toolbar combobox button { padding: 1px 4px; min-height: 20px; }\n"
      "toolbar combobox { min-height: 0; }\n"
      "menubar > menuitem { padding: 3px 6px; min-height: 0; }\n";
  void* provider = cssNew();
  if (!provider) return;
  // Length -1 means the text is NUL-terminated; the null error pointer means parse errors go
  // unreported.
  cssLoad(provider, kCss, -1, nullptr);
  add(display, provider, 600 /* GTK_STYLE_PROVIDER_PRIORITY_APPLICATION */);
#endif
}

}  // namespace tavro::app
