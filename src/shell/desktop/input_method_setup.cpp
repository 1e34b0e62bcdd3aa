#include "shell/desktop/input_method_setup.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <gdk/gdkx.h>
#include <gtk/gtk.h>

#include <optional>
#include <string>
#include <vector>

#include "shell/desktop/input_method_choice.h"

namespace tomeliq {
namespace {

// The names in the root window's XIM_SERVERS property, where XIM servers announce themselves.
std::vector<std::string> ximServers(Display* display) {
  std::vector<std::string> names;
  const Atom property = XInternAtom(display, "XIM_SERVERS", True);
  if (property == None) return names;
  Atom type = None;
  int format = 0;
  unsigned long count = 0;
  unsigned long after = 0;
  unsigned char* data = nullptr;
  if (XGetWindowProperty(display, DefaultRootWindow(display), property, 0, 1024, False, XA_ATOM, &type, &format,
                         &count, &after, &data) != Success) {
    return names;
  }
  if (type == XA_ATOM && format == 32 && data != nullptr) {
    const auto* atoms = reinterpret_cast<const Atom*>(data);
    for (unsigned long i = 0; i < count; ++i) {
      if (char* name = XGetAtomName(display, atoms[i])) {
        names.emplace_back(name);
        XFree(name);
      }
    }
  }
  if (data != nullptr) XFree(data);
  return names;
}

// The module GTK's contexts take: GTK_IM_MODULE, the setting, or the locale's. A context tells
// only once it has a client window.
std::string chosenModule() {
  GtkIMContext* probe = gtk_im_multicontext_new();
  gtk_im_context_set_client_window(probe, gdk_get_default_root_window());
  const char* id = gtk_im_multicontext_get_context_id(GTK_IM_MULTICONTEXT(probe));
  std::string module = id != nullptr ? id : "";
  gtk_im_context_set_client_window(probe, nullptr);
  g_object_unref(probe);
  return module;
}

}  // namespace

bool chooseInputMethod() {
  GdkDisplay* display = gdk_display_get_default();
  if (display == nullptr || !GDK_IS_X11_DISPLAY(display)) return false;
  const std::vector<std::string> servers = ximServers(GDK_DISPLAY_XDISPLAY(display));
  const char* modifiers = g_getenv("XMODIFIERS");
  const std::optional<std::string_view> xmodifiers =
      modifiers != nullptr ? std::optional<std::string_view>(modifiers) : std::nullopt;
  // With a server for xim, xim stays; the window only needs to know whether it is in use.
  if (!replacementInputMethod("xim", xmodifiers, servers)) return chosenModule() == "xim";

  const std::optional<std::string> replacement = replacementInputMethod(chosenModule(), xmodifiers, servers);
  if (replacement) {
    // The variable outranks the setting, and the web view's context reads both afresh.
    if (g_getenv("GTK_IM_MODULE") != nullptr) g_setenv("GTK_IM_MODULE", replacement->c_str(), TRUE);
    g_object_set(gtk_settings_get_default(), "gtk-im-module", replacement->c_str(), nullptr);
  }
  return false;
}

}  // namespace tomeliq
