/*
 * Prints a text document by laying out a clone at the screen's resolution, one layout page per
 * printable area, and painting each chosen page scaled up to the printer's resolution. Errors are
 * reported only when the painter cannot start on the printer.
 */
#include "ui/panes/documentprinter.h"

#include <QAbstractTextDocumentLayout>
#include <QGuiApplication>
#include <QScreen>
#include <QPainter>
#include <QPrinter>
#include <QTextDocument>
#include <QTextFrame>

#include <memory>

namespace verbolo {

QString PrintJobTitle() { return QStringLiteral("Document Printing Session"); }

bool PrintDocument(const QTextDocument& doc, QPrinter* printer, QString* error)
{
    printer->setDocName(PrintJobTitle());
    QPainter painter;
    if (!painter.begin(printer)) {
        if (error) {
            // The message names the output file when printing to one, else the printer, and says
            // no printer is available when both are empty.
            QString where = printer->outputFileName();
            if (where.isEmpty())
                where = printer->printerName();
            *error = where.isEmpty() ? QStringLiteral("Cannot start printing: no printer is available.")
                                     : QStringLiteral("Cannot start printing on \"%1\".").arg(where);
        }
        return false;
    }

    // Lay out a copy as the pane does, at the screen's resolution, one page
    // per printable area, and scale it to the printer: sizes, indents and
    // spacing keep their proportions on paper.
    std::unique_ptr<QTextDocument> copy(doc.clone());
    const QScreen* screen = QGuiApplication::primaryScreen();
    // 96 dpi is the fallback when there is no screen or it reports a non-positive resolution.
    const qreal sourceDpi = screen ? screen->logicalDotsPerInchY() : 96.0;
    // Example: a 600 dpi printer and a 96 dpi screen give scale 6.25, so a 4800-pixel-wide
    // printable area becomes a 768-unit layout page.
    const qreal scale = printer->resolution() / (sourceDpi > 0 ? sourceDpi : 96.0);
    const QRectF page = printer->pageRect(QPrinter::DevicePixel);
    const QSizeF pageSize(page.width() / scale, page.height() / scale);
    copy->setPageSize(pageSize);
    QTextFrameFormat root = copy->rootFrame()->frameFormat();
    // With a zero root margin the layout page fills the whole printable area, and the printer's
    // own margins are the only ones.
    root.setMargin(0);
    copy->rootFrame()->setFrameFormat(root);
    painter.scale(scale, scale);

    // An empty document still prints one page.
    const int pages = qMax(1, copy->pageCount());
    int from = 1;
    int to = pages;
    // Example: with 5 pages, a chosen range 7 to 9 is clamped to 5 to 5, and a to-page of 0 prints
    // through the last page.
    if (printer->printRange() == QPrinter::PageRange && printer->fromPage() > 0) {
        from = qMin(printer->fromPage(), pages);
        to = printer->toPage() > 0 ? qBound(from, printer->toPage(), pages) : pages;
    }
    for (int i = from; i <= to; ++i) {
        if (i > from)
            printer->newPage();
        painter.save();
        // The clone is one long layout; page i is the slice starting (i - 1) page heights down,
        // shifted to the top and clipped to its height.
        const QRectF view(0, (i - 1) * pageSize.height(), pageSize.width(), pageSize.height());
        painter.translate(0, -view.top());
        QAbstractTextDocumentLayout::PaintContext ctx;
        ctx.clip = view;
        // Text with no colour of its own prints black whatever the application palette is.
        ctx.palette.setColor(QPalette::Text, Qt::black);
        painter.setClipRect(view);
        copy->documentLayout()->draw(&painter, ctx);
        painter.restore();
    }
    painter.end();
    return true;
}

} // namespace verbolo
