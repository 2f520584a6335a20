#include "ui/mainwindow.h"

#include "ui/about/aboutbox.h"
#include "ui/about/helplinks.h"
#include "ui/captions/captionapplier.h"
#include "ui/captions/captionfit.h"
#include "ui/captions/interfacelanguages.h"
#include "ui/options/optiondialog.h"
#include "common/appmessages.h"

#include <QAction>
#include <QCoreApplication>

// Options, interface languages, about box and help links.
namespace verbolo {

// ---------------------------------------------------------------------------
// Options

void TfrmMain::ShowOptions()
{
    TOption dialog(this, InterfaceLanguage);
    dialog.setValues(FormValuesOf(options));
    dialog.showPage(OptionsPage);
    if (dialog.run() != QDialog::Accepted)
        return;
    QString error;
    if (!StoreFormValues(dialog.values(), options, &error))
        ShowError(this, error);
}

void TfrmMain::ranslate2Click()
{
    OptionsPage = 1;
    ShowOptions();
}

void TfrmMain::Network1Click()
{
    OptionsPage = 2;
    ShowOptions();
}

void TfrmMain::ProxySettings1Click()
{
    OptionsPage = 3;
    ShowOptions();
}

// ---------------------------------------------------------------------------
// Interface languages

void TfrmMain::ApplyLanguageColumn(int language)
{
    const auto id = static_cast<InterfaceLanguageId>(language);
    InterfaceLanguage = StoredName(id);
    // Every entry is set explicitly: the entries are no exclusive group, and
    // the hidden Korean entry loses its mark too.
    QAction* entries[] = {English1, French1, Spanish1, German1, Italian1, Portuguese1, Japanese1, Chinese1};
    for (int i = 0; i < InterfaceLanguageCount; ++i)
        entries[i]->setChecked(i == language);
    Korean1->setChecked(false);
    ApplyCaptions(this, id);
    FitButtonCaptions(Panel1);
}

void TfrmMain::English1Click() { ApplyLanguageColumn(int(InterfaceLanguageId::English)); }
void TfrmMain::French1Click() { ApplyLanguageColumn(int(InterfaceLanguageId::French)); }
void TfrmMain::Spanish1Click() { ApplyLanguageColumn(int(InterfaceLanguageId::Spanish)); }
void TfrmMain::German1Click() { ApplyLanguageColumn(int(InterfaceLanguageId::German)); }
void TfrmMain::Italian1Click() { ApplyLanguageColumn(int(InterfaceLanguageId::Italian)); }
void TfrmMain::Portuguese1Click() { ApplyLanguageColumn(int(InterfaceLanguageId::Portuguese)); }
void TfrmMain::Japanese1Click() { ApplyLanguageColumn(int(InterfaceLanguageId::Japanese)); }
void TfrmMain::Chinese1Click() { ApplyLanguageColumn(int(InterfaceLanguageId::Chinese)); }

bool TfrmMain::ApplyInterfaceLanguage(const QString& name)
{
    InterfaceLanguageId id;
    if (!InterfaceLanguageFromStoredName(name, &id))
        return false;
    using Handler = void (TfrmMain::*)();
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
    TAbout about(this, Services);
    about.run();
}

void TfrmMain::Manual1Click()
{
    OpenWithDesktop(QUrl::fromLocalFile(ManualPath(QCoreApplication::applicationDirPath(), InterfaceLanguage)));
}

void TfrmMain::Update1Click()
{
    OpenWithDesktop(HomePageUrl(Services.homePage));
}

void TfrmMain::Homepage1Click()
{
    OpenWithDesktop(HomePageUrl(Services.homePage));
}

} // namespace verbolo
