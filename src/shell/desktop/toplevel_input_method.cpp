/*
 * Wraps a GTK input method for a web view and relays both ways. Keys, focus, caret and surrounding
 * text arrive through the WebKit class hooks and go on to the wrapped GtkIMContext; its preedit,
 * commit and surrounding signals go out again as signals of this context. The client window
 * follows the view: set on realize, cleared on unrealize, and not set again once the context is
 * released. Dispose cuts the ties to view and input method; finalize frees the stored text.
 */
#include "shell/desktop/toplevel_input_method.h"

#include <gtk/gtk.h>

#include <string>

namespace tomeliq {
namespace {

// GObject allocates this as zeroed raw memory and runs no C++ constructors or destructors, so
// surrounding is a pointer, made in toplevel_context_init and deleted in toplevelContextFinalize.
// The parent must stay the first member for the casts between the types to hold.
struct ToplevelContext {
  WebKitInputMethodContext parent;
  GtkIMContext* im;
  GtkWidget* view;     // not owned: the view owns this context
  std::string* surrounding;  // the text around the caret, as the page last told it
  guint surroundingCursor;
  bool released;  // the window is let go of: the input method has no window from then on
};

struct ToplevelContextClass {
  WebKitInputMethodContextClass parent;
};

G_DEFINE_TYPE(ToplevelContext, toplevel_context, WEBKIT_TYPE_INPUT_METHOD_CONTEXT)

ToplevelContext* self(WebKitInputMethodContext* context) { return reinterpret_cast<ToplevelContext*>(context); }

// The toplevel's window, once the view is in a realized toplevel.
GdkWindow* toplevelWindow(GtkWidget* view) {
  GtkWidget* toplevel = gtk_widget_get_toplevel(view);
  if (toplevel == nullptr || !gtk_widget_is_toplevel(toplevel)) return nullptr;
  return gtk_widget_get_window(toplevel);
}

// A view can be unrealized and realized again, so each realize looks the window up anew; after a
// release it must not bring the window back.
void onRealize(GtkWidget* view, gpointer data) {
  auto* context = static_cast<ToplevelContext*>(data);
  if (!context->released) gtk_im_context_set_client_window(context->im, toplevelWindow(view));
}

void onUnrealize(GtkWidget*, gpointer data) {
  gtk_im_context_set_client_window(static_cast<ToplevelContext*>(data)->im, nullptr);
}

void onPreeditStart(GtkIMContext*, gpointer data) { g_signal_emit_by_name(data, "preedit-started"); }
void onPreeditChanged(GtkIMContext*, gpointer data) { g_signal_emit_by_name(data, "preedit-changed"); }
void onPreeditEnd(GtkIMContext*, gpointer data) { g_signal_emit_by_name(data, "preedit-finished"); }
void onCommit(GtkIMContext*, const char* text, gpointer data) { g_signal_emit_by_name(data, "committed", text); }

// Gives the input method the text around the caret that the page last told.
void tellSurrounding(const ToplevelContext& context) {
  // The length and the caret index count bytes of UTF-8: with the caret after one three-byte
  // character, the index is 3, not 1.
  gtk_im_context_set_surrounding(context.im, context.surrounding->c_str(), static_cast<int>(context.surrounding->size()),
                                 static_cast<int>(context.surroundingCursor));
}

// Answers from the text notifySurrounding stored, without asking the page; TRUE tells the input
// method that the text was set.
gboolean onRetrieveSurrounding(GtkIMContext*, gpointer data) {
  tellSurrounding(*static_cast<ToplevelContext*>(data));
  return TRUE;
}

gboolean onDeleteSurrounding(GtkIMContext*, int offset, int count, gpointer data) {
  g_signal_emit_by_name(data, "delete-surrounding", offset, static_cast<guint>(count));
  return TRUE;
}

void getPreedit(WebKitInputMethodContext* context, gchar** text, GList** underlines, guint* cursorOffset) {
  gchar* preedit = nullptr;
  PangoAttrList* attributes = nullptr;
  int cursor = 0;
  gtk_im_context_get_preedit_string(self(context)->im, &preedit, &attributes, &cursor);
  if (underlines != nullptr) {
    *underlines = nullptr;
    // The underlined runs of the composition, in characters, as the page draws them.
    const int length = static_cast<int>(std::char_traits<char>::length(preedit));
    PangoAttrIterator* runs = pango_attr_list_get_iterator(attributes);
    do {
      // In a do-while, continue goes to the loop's condition, so a skipped run still advances the
      // iterator.
      if (pango_attr_iterator_get(runs, PANGO_ATTR_UNDERLINE) == nullptr) continue;
      int start = 0;
      int end = 0;
      pango_attr_iterator_range(runs, &start, &end);
      // Pango gives the last run an end of G_MAXINT, so it is cut to the text's byte length before
      // it is used in pointer arithmetic; a run left empty is dropped.
      if (end > length) end = length;
      if (start >= end) continue;
      // Pango counts bytes and WebKit characters: in three kana of 3 bytes each, a run over bytes
      // 3 to 9 becomes characters 1 to 3.
      const glong from = g_utf8_pointer_to_offset(preedit, preedit + start);
      const glong to = g_utf8_pointer_to_offset(preedit, preedit + end);
      *underlines = g_list_prepend(
          *underlines, webkit_input_method_underline_new(static_cast<guint>(from), static_cast<guint>(to)));
    } while (pango_attr_iterator_next(runs));
    pango_attr_iterator_destroy(runs);
    *underlines = g_list_reverse(*underlines);
  }
  pango_attr_list_unref(attributes);
  if (cursorOffset != nullptr) *cursorOffset = static_cast<guint>(cursor);
  // The string passes to a caller that asked for it, who then frees it; otherwise it is freed
  // here.
  if (text != nullptr) {
    *text = preedit;
  } else {
    g_free(preedit);
  }
}

gboolean filterKeyEvent(WebKitInputMethodContext* context, GdkEventKey* key) {
  return gtk_im_context_filter_keypress(self(context)->im, key);
}

void notifyFocusIn(WebKitInputMethodContext* context) { gtk_im_context_focus_in(self(context)->im); }
void notifyFocusOut(WebKitInputMethodContext* context) { gtk_im_context_focus_out(self(context)->im); }

void notifyCursorArea(WebKitInputMethodContext* context, int x, int y, int width, int height) {
  ToplevelContext* c = self(context);
  GtkWidget* toplevel = gtk_widget_get_toplevel(c->view);
  // The caret comes in the view's coordinates; the client window is the toplevel's.
  int tx = x;
  int ty = y;
  // A failed translation stores nothing, which leaves the starting values. With the view 40 pixels
  // below the toplevel's top, a caret at (10, 20) becomes (10, 60).
  if (toplevel != nullptr && toplevel != c->view) (void)gtk_widget_translate_coordinates(c->view, toplevel, x, y, &tx, &ty);
  const GdkRectangle area{tx, ty, width, height};
  gtk_im_context_set_cursor_location(c->im, &area);
}

void notifySurrounding(WebKitInputMethodContext* context, const gchar* text, guint length, guint cursorIndex,
                       guint) {
  ToplevelContext* c = self(context);
  // Copies exactly length bytes, so that onRetrieveSurrounding can still answer after this call
  // returns; a null text is kept as an empty string.
  c->surrounding->assign(text != nullptr ? text : "", text != nullptr ? length : 0);
  c->surroundingCursor = cursorIndex;
  tellSurrounding(*c);
}

void resetContext(WebKitInputMethodContext* context) { gtk_im_context_reset(self(context)->im); }

void setEnablePreedit(WebKitInputMethodContext* context, gboolean enabled) {
  gtk_im_context_set_use_preedit(self(context)->im, enabled);
}

void toplevel_context_init(ToplevelContext* context) {
  context->im = gtk_im_multicontext_new();
  context->view = nullptr;
  context->surrounding = new std::string();
  context->surroundingCursor = 0;
  context->released = false;
  g_signal_connect(context->im, "preedit-start", G_CALLBACK(onPreeditStart), context);
  g_signal_connect(context->im, "preedit-changed", G_CALLBACK(onPreeditChanged), context);
  g_signal_connect(context->im, "preedit-end", G_CALLBACK(onPreeditEnd), context);
  g_signal_connect(context->im, "commit", G_CALLBACK(onCommit), context);
  g_signal_connect(context->im, "retrieve-surrounding", G_CALLBACK(onRetrieveSurrounding), context);
  g_signal_connect(context->im, "delete-surrounding", G_CALLBACK(onDeleteSurrounding), context);
}

void toplevelContextDispose(GObject* object) {
  auto* context = reinterpret_cast<ToplevelContext*>(object);
  // Dispose can run more than once, so each part is cleared after it is undone and skipped the
  // next time.
  if (context->view != nullptr) {
    g_signal_handlers_disconnect_by_data(context->view, context);
    g_object_remove_weak_pointer(G_OBJECT(context->view), reinterpret_cast<gpointer*>(&context->view));
    context->view = nullptr;
  }
  if (context->im != nullptr) {
    // Disconnected first, so that nothing the input method emits while losing its window reaches a
    // context being taken down.
    g_signal_handlers_disconnect_by_data(context->im, context);
    gtk_im_context_set_client_window(context->im, nullptr);
    g_clear_object(&context->im);
  }
  G_OBJECT_CLASS(toplevel_context_parent_class)->dispose(object);
}

void toplevelContextFinalize(GObject* object) {
  delete reinterpret_cast<ToplevelContext*>(object)->surrounding;
  G_OBJECT_CLASS(toplevel_context_parent_class)->finalize(object);
}

void toplevel_context_class_init(ToplevelContextClass* klass) {
  GObjectClass* object = G_OBJECT_CLASS(klass);
  object->dispose = toplevelContextDispose;
  object->finalize = toplevelContextFinalize;
  auto* context = reinterpret_cast<WebKitInputMethodContextClass*>(klass);
  context->set_enable_preedit = setEnablePreedit;
  context->get_preedit = getPreedit;
  context->filter_key_event = filterKeyEvent;
  context->notify_focus_in = notifyFocusIn;
  context->notify_focus_out = notifyFocusOut;
  context->notify_cursor_area = notifyCursorArea;
  context->notify_surrounding = notifySurrounding;
  context->reset = resetContext;
}

}  // namespace

void releaseToplevelInputMethod(WebKitInputMethodContext* context) {
  ToplevelContext* c = self(context);
  c->released = true;
  gtk_im_context_set_client_window(c->im, nullptr);
}

WebKitInputMethodContext* newToplevelInputMethodContext(GtkWidget* view) {
  auto* context = static_cast<ToplevelContext*>(g_object_new(toplevel_context_get_type(), nullptr));
  context->view = view;
  // GObject sets context->view to nullptr if the view goes away first, so dispose then leaves it
  // alone.
  g_object_add_weak_pointer(G_OBJECT(view), reinterpret_cast<gpointer*>(&context->view));
  g_signal_connect(view, "realize", G_CALLBACK(onRealize), context);
  g_signal_connect(view, "unrealize", G_CALLBACK(onUnrealize), context);
  // A view that is already realized emits no realize signal now, so the window is set directly.
  if (gtk_widget_get_realized(view)) onRealize(view, context);
  return WEBKIT_INPUT_METHOD_CONTEXT(context);
}

}  // namespace tomeliq
