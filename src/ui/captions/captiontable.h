#pragma once
// The main window's caption table: one row per captioned control, keyed by
// the control's objectName(), and one column per interface language. A null
// cell means the language leaves that control's text as it was.

#include "ui/captions/interfacelanguages.h"

#include <QString>
#include <array>
#include <span>

namespace verbolo {

struct CaptionRow {
    const char* control;  // objectName() of the control
    std::array<const char*, InterfaceLanguageCount> cells;  // UTF-8; null: not set
};

// The key of the row that holds the window caption and the application title.
inline constexpr const char* WindowCaptionKey = "frmMain";

// Every row, menus first, then the toolbar, the web view's buttons, the
// address label and last the window caption.
std::span<const CaptionRow> MainCaptionTable();

// The cell of CONTROL in LANGUAGE: a null QString when the cell is not set
// or CONTROL has no row.
QString CaptionOf(const QString& control, InterfaceLanguageId language);

} // namespace verbolo
