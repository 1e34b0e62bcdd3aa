/*
 * Sets up a WebKit print operation on A4 and then either shows the dialog or prints straight to a
 * PDF file. Both ways share the page setup; only the file way chooses a printer and fills in print
 * settings.
 */
#include "shell/desktop/page_print.h"

#include <gtk/gtkunixprint.h>

#include <cstdio>

namespace tomeliq {
namespace {

// GTK's own "Print to File" printer: virtual and taking PDF. Its name is translated, so it is
// found by what it does.
gboolean findFilePrinter(GtkPrinter* printer, gpointer data) {
  // FALSE moves the enumeration on to the next printer; the TRUE below ends it at the first match.
  if (!gtk_printer_is_virtual(printer) || !gtk_printer_accepts_pdf(printer)) return FALSE;
  *static_cast<std::string*>(data) = gtk_printer_get_name(printer);
  return TRUE;
}

void onPrintFailed(WebKitPrintOperation*, GError* error, gpointer) {
  std::fprintf(stderr, "Error: print: %s\n", error->message);
}

}  // namespace

void printPage(WebKitPrintOperation* operation, GtkWindow* parent, const std::string& outputFile) {
  GtkPageSetup* setup = gtk_page_setup_new();
  GtkPaperSize* a4 = gtk_paper_size_new(GTK_PAPER_NAME_A4);
  gtk_page_setup_set_paper_size(setup, a4);
  gtk_paper_size_free(a4);
  webkit_print_operation_set_page_setup(operation, setup);
  // The operation holds its own reference, so ours can go.
  g_object_unref(setup);

  if (outputFile.empty()) {
    webkit_print_operation_run_dialog(operation, parent);
    return;
  }
  std::string printer;
  // The final TRUE makes the call wait until the enumeration is over, so `printer` is filled
  // before it is read and the pointer to this local does not outlive it.
  gtk_enumerate_printers(&findFilePrinter, &printer, nullptr, TRUE);
  GtkPrintSettings* settings = gtk_print_settings_new();
  if (!printer.empty()) gtk_print_settings_set_printer(settings, printer.c_str());
  gtk_print_settings_set(settings, GTK_PRINT_SETTINGS_OUTPUT_FILE_FORMAT, "pdf");
  if (gchar* uri = g_filename_to_uri(outputFile.c_str(), nullptr, nullptr)) {
    gtk_print_settings_set(settings, GTK_PRINT_SETTINGS_OUTPUT_URI, uri);
    g_free(uri);
  }
  webkit_print_operation_set_print_settings(operation, settings);
  g_object_unref(settings);
  // Connected before printing starts, since a failure is reported later through this signal and
  // not to the caller.
  g_signal_connect(operation, "failed", G_CALLBACK(&onPrintFailed), nullptr);
  webkit_print_operation_print(operation);
}

}  // namespace tomeliq
