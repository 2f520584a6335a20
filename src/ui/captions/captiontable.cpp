/*
 * Holds the main window's captions: one row per control, keyed by the control's objectName(), with
 * one column per interface language, plus one row keyed by WindowCaptionKey for the window and
 * application title. MainCaptionTable lets ApplyCaptions walk every row in order, and CaptionOf
 * looks up a single caption. A NotSet cell means the control keeps whatever text it already has,
 * so a lookup of that cell returns a null QString rather than another language's text. The cells
 * keep Qt's "&" before a menu's access letter.
 */
#include "ui/captions/captiontable.h"

namespace verbolo {

namespace {

// This is a null pointer, not an empty string. ApplyCaptions skips a null cell, but it would pass
// an empty string on to SetControlText as the control's new text.
constexpr const char* NotSet = nullptr;

// Columns: English, French, Spanish, German, Italian, Portuguese, Japanese,
// Chinese. The French interface leaves the translation and time-out entries of
// the Preference menu as they were.
constexpr CaptionRow kRows[] = {
    // File menu
    {"N1", {"&File", "&Fichier", "&Archivo", "&Datei", "&Archivio", "&Arquivo", "ファイル", "文件(&F)"}},
    {"Opensourcefile1",
     {"&Open Source Document ...", "&Ouvrir", "&Abrir documento de origen ...", "Quelldokument ö&ffnen ...",
      "&Apri documento di origine ...", "&Abrir documento de origem ...", "原文を開く...", "打开源文档(&O)..."}},
    {"Open1",
     {"&Save Translated Document ...", "&Enregistrer", "&Guardar documento traducido ...",
      "Übersetztes Dokument &speichern ...", "&Salva documento tradotto ...", "&Salvar documento traduzido ...",
      "訳文を保存...", "保存译文(&S)..."}},
    {"Print1", {"Print ...", "Imprimer", "Imprimir ...", "Drucken ...", "Stampa ...", "Imprimir ...", "印刷...",
                "打印(&P)..."}},
    {"PrinterSetup1",
     {"Printer Setup", "Configurer l'impression", "Configurar impresora", "Druckereinrichtung",
      "Imposta stampante", "Configurar impressora", "プリンターの設定", "打印设置(&R)"}},
    {"Exit1", {"E&xit", "&Quitter", "&Salir", "&Beenden", "&Esci", "Sai&r", "終了", "退出(&X)"}},

    // Edit menu
    {"Edit1", {"&Edit", "&Edition", "&Editar", "&Bearbeiten", "&Modifica", "&Editar", "編集", "编辑(&E)"}},
    {"Undo1", {"Undo", "Annuler", "Deshacer", "Rückgängig", "Annulla", "Desfazer", "元に戻す", "撤销(&U)"}},
    {"Redo1", {"Redo", "Répéter", "Rehacer", "Wiederherstellen", "Ripeti", "Refazer", "やり直し", "重做(&R)"}},
    {"Copy1", {"Copy", "Copier", "Copiar", "Kopieren", "Copia", "Copiar", "コピー", "复制(&C)"}},
    {"Cut1", {"Cut", "Couper", "Cortar", "Ausschneiden", "Taglia", "Recortar", "切り取り", "剪切(&T)"}},
    {"Paste1", {"Paste", "Coller", "Pegar", "Einfügen", "Incolla", "Colar", "貼り付け", "粘贴(&P)"}},
    {"SelectAll1",
     {"Select All", "Tout Sélectionner", "Seleccionar todo", "Alles auswählen", "Seleziona tutto",
      "Selecionar tudo", "すべて選択", "全选(&A)"}},
    {"Find1",
     {"Find ...", "Rechercher dans cette page", "Buscar ...", "Suchen ...", "Trova ...", "Localizar ...", "検索...",
      "查找(&F)..."}},
    {"Replace1",
     {"Replace ...", "Remplacer", "Reemplazar ...", "Ersetzen ...", "Sostituisci ...", "Substituir ...", "置換...",
      "替换(&E)..."}},

    // Translate menu
    {"ranslate1",
     {"&Translate", "&Traduire", "&Traducir", "überse&tzen", "&Tradurre", "&Traduza", "翻訳", "翻译(&T)"}},
    {"ranslateSinglethreaded1",
     {"Translate", "Traduire", "Traducir", "Übersetzen", "Traduci", "Traduzir", "翻訳", "翻译(&T)"}},

    // Server menu
    {"Server1", {"&Server", "&Serveur", "&Servidor", "&Server", "&Server", "&Server", "サーバー", "服务器(&S)"}},
    {"XMethodMenu",
     {"Server 1", "Serveur 1", "Servidor 1", "Server 1", "Server 1", "Servidor 1", "サーバー 1", "服务器 1"}},
    {"VelociGenMenu",
     {"Server 3", "Serveur 3", "Servidor 3", "Server 3", "Server 3", "Servidor 3", "サーバー 3", "服务器 3"}},
    {"Xmethod2001",
     {"Server 2", "Serveur 2", "Servidor 2", "Server 2", "Server 2", "Servidor 2", "サーバー 2", "服务器 2"}},

    // Preference menu
    {"Preference1",
     {"&Preference", "&Préférences", "&Preferencias", "&Einstellungen", "&Preferenza", "&Preferencias", "設定",
      "选项(&P)"}},
    {"ProxySettings1",
     {"Proxy Settings", "Serveur Proxy", "Configuración del proxy", "Proxy-Einstellungen", "Impostazioni proxy",
      "Configurações de proxy", "プロキシの設定", "代理服务器设置(&P)"}},
    {"ranslate2",
     {"Translation Settings", NotSet, "Traducción", "übersetzen", "Traduzione", "Tradução", "翻訳環境設定",
      "翻译环境设置(&E)"}},
    {"Network1",
     {"Timeout Settings", NotSet, "Conexión", "Timeout Settings", "Prespegnimento", "Intervalo de parada",
      "タイムアウトの設定", "网络超时设置(&T)"}},

    // Help menu
    {"Help1", {"&Help", "&Aide", "&Ayuda", "&Hilfe", "Aiut&o", "&Ajuda", "助け", "帮助(&H)"}},
    {"Manual1", {"Manual", "Manuel", "Manual", "Handbuch", "Manuale", "Manual", "マニュアル", "使用手册(&M)"}},
    {"Update1",
     {"Live Update ...", "Réactualiser ...", "Actualización en línea ...", "Live-Update ...",
      "Aggiornamento in linea ...", "Atualização on-line ...", "アップデート...", "在线更新(&U)..."}},
    {"Homepage1",
     {"Homepage ...", "Page d'accueil ...", "Página principal ...", "Homepage ...", "Pagina iniziale ...",
      "Página inicial ...", "ホームページ...", "主页(&H)..."}},
    {"About1",
     {"About ...", "A propos de ...", "Acerca de ...", "Über ...", "Informazioni su ...", "Sobre ...",
      "バージョン情報...", "关于(&A)..."}},

    // Interface menu (its entries keep their captions in every language)
    {"Screen1",
     {"&Interface", "&Interface", "&Interfaz", "&Interface", "&Interfaccia", "&Interface", "言語", "界面(&I)"}},

    // Toolbar
    {"OpenBtn", {"Open", "Ouvrir", "Abrir", "Öffnen", "Apri", "Abrir", "開く", "打开"}},
    {"SaveBtn", {"Save", "Enregistrer", "Guardar", "Speichern", "Salva", "Salvar", "保存", "保存"}},
    {"TransBtn", {"Translate", "Traduire", "Traducir", "Übersetzen", "Traduci", "Traduzir", "翻訳", "翻译"}},
    {"ClearBtn", {"Clear", "Effacer", "Borrar", "Leeren", "Cancella", "Limpar", "クリア", "清除"}},
    {"BitBtn6", {"Undo", "Annuler", "Deshacer", "Rückgängig", "Annulla", "Desfazer", "戻す", "撤销"}},
    {"FontBtn", {"Font", "Police", "Fuente", "Schrift", "Carattere", "Fonte", "書体", "字体"}},
    {"SpeedButton1", {"Color", "Couleurs", "Color", "Farbe", "Colore", "Cor", "色", "颜色"}},
    {"SpeedButton2", {"Print", "Imprimer", "Imprimir", "Drucken", "Stampa", "Imprimir", "印刷", "打印"}},
    {"SetBtn", {"Swap", "Echanger", "Invertir", "Tauschen", "Inverti", "Inverter", "交換", "互换"}},
    {"HelpBtn", {"Viewer", "Visionner", "Visor", "Beschauer", "Visore", "Visor", "視者", "乱码"}},
    {"SpeedButton5", {"Web", "Web", "Web", "Web", "Web", "Web", "ウェブ", "网页"}},

    // Web view
    {"BackBtn", {"Back", "Précédent", "Atrás", "Zurück", "Indietro", "Voltar", "戻る", "后退"}},
    {"ForwardBtn", {"Forward", "Suivant", "Adelante", "Vorwärts", "Avanti", "Avançar", "進む", "前进"}},
    {"GoBtn", {"Go", "Aller", "Ir", "Los", "Vai", "Ir", "移動", "转到"}},
    {"StopBtn", {"Stop", "Arrêter", "Detener", "Stopp", "Ferma", "Parar", "中止", "停止"}},
    {"RefreshBtn", {"Refresh", "Actualiser", "Actualizar", "Neu laden", "Aggiorna", "Atualizar", "更新", "刷新"}},
    {"HomeBtn", {"Home", "Accueil", "Inicio", "Startseite", "Inizio", "Início", "ホーム", "主页"}},
    {"ObBtn", {"Observe", "Observateur", "Observar", "Beobachten", "Osserva", "Observar", "監視", "观察"}},
    {"TextBtn", {"Text", "Texte", "Texto", "Text", "Testo", "Texto", "テキスト", "文本"}},
    {"ChangeBtn", {"Change", "Changer", "Cambiar", "Ändern", "Cambia", "Alterar", "切替", "切换"}},
    {"LblAddress", {"Address", "Adresse", "Dirección", "Adresse", "Indirizzo", "Endereço", "アドレス", "地址"}},

    // Window caption and application title
    {WindowCaptionKey,
     {"Verbolo 3.20", "Verbolo 3.20", "Verbolo 3.20", "Verbolo 3.20", "Verbolo 3.20", "Verbolo 3.20",
      "Verbolo 3.20", "Verbolo 3.20"}},
};

} // namespace

// The span is a view of the static array and stays valid while the program runs. ApplyCaptions
// walks it in table order, so if a key appeared twice, the later row's text would be the one left
// on the control.
std::span<const CaptionRow> MainCaptionTable()
{
    // The array's size is taken from its type, so rows added to kRows appear here with no count to
    // update.
    return std::span<const CaptionRow>(kRows);
}

// Example: CaptionOf("Network1", English) gives "Timeout Settings", while with French it gives a
// null QString. A name the table lacks also gives a null QString, so a caller cannot tell those
// two cases apart from the result.
QString CaptionOf(const QString& control, InterfaceLanguageId language)
{
    for (const CaptionRow& row : kRows) {
        // The control name is compared exactly and case-sensitively with the key read as Latin-1,
        // and the first matching row wins; "ranslate1" and "ranslate2" are distinct keys.
        if (control == QLatin1String(row.control)) {
            // The column is the language's integer value, so every row must list its cells in the
            // enum's order: English, French, Spanish, German, Italian, Portuguese, Japanese,
            // Chinese.
            const char* cell = row.cells.at(static_cast<int>(language));
            // Unlike AddedText, there is no fallback to English: a NotSet cell gives a null
            // QString, matching ApplyCaptions, which leaves such controls as they are.
            return cell ? QString::fromUtf8(cell) : QString();
        }
    }
    // Reached only when no row has this name.
    return QString();
}

} // namespace verbolo
