/*
 * Runs the Preference, Interface and Help menu commands. The three Preference entries open one
 * options dialog at pages 1 to 3 and store the edited values only on OK. The eight
 * interface-language entries all go through applyLanguageColumn, which sets the stored name, the
 * menu marks and the captions of the window and of any history or engines window already made.
 * ApplyInterfaceLanguage maps a stored name onto those same entry commands. About, Manual, Update
 * and Homepage open the about box, the manual or the configured home page.
 */
#include "ui/mainwindow.h"

#include "common/installlayout.h"
#include "ui/about/aboutbox.h"
#include "ui/about/helplinks.h"
#include "ui/about/manualreader.h"
#include "ui/captions/addedcaptions.h"
#include "ui/captions/captionapplier.h"
#include "ui/webview/webview.h"
#include "ui/captions/interfacelanguages.h"
#include "ui/frame/maintoolbar.h"
#include "ui/history/engineswindow.h"
#include "ui/history/historywindow.h"
#include "ui/options/optiondialog.h"
#include "common/appmessages.h"

#include <QAction>
#include <QCoreApplication>

// Options, interface languages, about box and help links.
namespace verbolo {

// ---------------------------------------------------------------------------
// Options

void TfrmMain::showOptions(int page)
{
    // The page is remembered even when the dialog is cancelled.
    optionsPage_ = page;
    TOption dialog(this, interfaceLanguage_);
    dialog.setValues(FormValuesOf(options_));
    dialog.showPage(optionsPage_);
    // Cancel leaves options_ as it was.
    if (dialog.run() != QDialog::Accepted)
        return;
    QString error;
    if (!StoreFormValues(dialog.values(), options_, &error))
        ShowError(this, error);
}

void TfrmMain::ranslate2Click() { showOptions(1); }
void TfrmMain::Network1Click() { showOptions(2); }
void TfrmMain::ProxySettings1Click() { showOptions(3); }

// ---------------------------------------------------------------------------
// Interface languages

void TfrmMain::applyLanguageColumn(int language)
{
    // The number is an InterfaceLanguageId. Index i of entries is compared with it, so the array
    // must follow the enum's order.
    const auto id = static_cast<InterfaceLanguageId>(language);
    interfaceLanguage_ = StoredName(id);
    // Every entry is set explicitly: the entries are no exclusive group, and
    // the hidden Korean entry loses its mark too.
    const char* const entries[] = {"English1", "French1",     "Spanish1",  "German1",
                                   "Italian1", "Portuguese1", "Japanese1", "Chinese1"};
    for (int i = 0; i < InterfaceLanguageCount; ++i)
        entry(entries[i])->setChecked(i == language);
    entry("Korean1")->setChecked(false);
    // The captions are applied before the toolbar and web row are refitted, because the new texts
    // change the widths.
    ApplyCaptions(this, id);
    interfaceColumn_ = language;
    ApplyAddedCaptions(this, id);
    if (historyWindow_)
        historyWindow_->applyLanguage(id);
    if (enginesWindow_)
        enginesWindow_->applyLanguage(id);
    toolbar_->fitCaptions();
    webView_->fitRow();
}

void TfrmMain::English1Click() { applyLanguageColumn(int(InterfaceLanguageId::English)); }
void TfrmMain::French1Click() { applyLanguageColumn(int(InterfaceLanguageId::French)); }
void TfrmMain::Spanish1Click() { applyLanguageColumn(int(InterfaceLanguageId::Spanish)); }
void TfrmMain::German1Click() { applyLanguageColumn(int(InterfaceLanguageId::German)); }
void TfrmMain::Italian1Click() { applyLanguageColumn(int(InterfaceLanguageId::Italian)); }
void TfrmMain::Portuguese1Click() { applyLanguageColumn(int(InterfaceLanguageId::Portuguese)); }
void TfrmMain::Japanese1Click() { applyLanguageColumn(int(InterfaceLanguageId::Japanese)); }
void TfrmMain::Chinese1Click() { applyLanguageColumn(int(InterfaceLanguageId::Chinese)); }

bool TfrmMain::ApplyInterfaceLanguage(const QString& name)
{
    InterfaceLanguageId id;
    // A name with no matching id, such as "Korean", returns false before the table is used.
    if (!InterfaceLanguageFromStoredName(name, &id))
        return false;
    using Handler = void (TfrmMain::*)();
    // The table is indexed by int(id), so its order must follow InterfaceLanguageId, just like
    // applyLanguageColumn's entries.
    static constexpr Handler handlers[] = {
        &TfrmMain::English1Click, &TfrmMain::French1Click,     &TfrmMain::Spanish1Click,
        &TfrmMain::German1Click,  &TfrmMain::Italian1Click,    &TfrmMain::Portuguese1Click,
        &TfrmMain::Japanese1Click, &TfrmMain::Chinese1Click,
    };
    (this->*handlers[int(id)])();
    return true;
}

// ---------------------------------------------------------------------------
// About box and help links

void TfrmMain::About1Click()
{
    TAbout about(this, services_);
    about.run();
}

void TfrmMain::Manual1Click()
{
    OpenManual(this, ManualPath(GuideDirectory(), interfaceLanguage_));
}

void TfrmMain::Update1Click()
{
    // Update and Homepage open the same address, built from the configured homePage.
    OpenWithDesktop(HomePageUrl(services_.homePage));
}

void TfrmMain::Homepage1Click()
{
    OpenWithDesktop(HomePageUrl(services_.homePage));
}

} // namespace verbolo
