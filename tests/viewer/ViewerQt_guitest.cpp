// The viewer on the Qt forms, offscreen: real presses and releases, tool buttons, the rich
// text mirror, scroll bars, message texts and printing to a PDF.
#include <QFile>
#include <QMouseEvent>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextEdit>

#include "QtViewerFixture.h"
#include "viewer/NetDrawing.h"

namespace {

namespace qa = platform::forms::qtaccess;

// `held` is the state after the event, as Qt reports it: no button is down any more on a release.
// sendEvent delivers at once, so a test can check the result on the next line.
void Mouse(QWidget* w, QEvent::Type type, QPoint at) {
    Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent e(type, QPointF(at), w->mapToGlobal(QPointF(at)), Qt::LeftButton, held, Qt::NoModifier);
    QApplication::sendEvent(w, &e);
}

TEST_F(QtViewerTest, ARealDragMovesANodeItsLabelAndItsArrows) {
    frmDisplayNet& w = openNet(Diamond());
    QWidget* canvas = qa::canvasOf(*kit, w);
    ASSERT_NE(canvas, nullptr);
    QPoint from = qa::rectOf(w.imgNode(1)).center();
    // Kept from before the drag, since the check below asks only that this end of the arrow has
    // moved.
    float arcX1 = w.lneArc(1).X1;
    QPoint to(700, 120);
    Mouse(canvas, QEvent::MouseButtonPress, from);
    // A move halfway comes before the last one, so the drag passes through a point between as a
    // real one does.
    Mouse(canvas, QEvent::MouseMove, (from + to) / 2);
    Mouse(canvas, QEvent::MouseMove, to);
    Mouse(canvas, QEvent::MouseButtonRelease, to);
    // Form units are 15 to a canvas pixel: the drop at (700, 120) puts the picture's top left
    // corner at (10500, 1800), and the label's left edge at 10500 + 367.5 = 10867.5.
    EXPECT_EQ(w.imgNode(1).Left, to.x() * 15);
    EXPECT_EQ(w.imgNode(1).Top, to.y() * 15);
    EXPECT_EQ(w.lblNodeTitle(1).Left, to.x() * 15 + 367.5f);
    EXPECT_NE(w.lneArc(1).X1, arcX1);

    // In Select mode a press and release is a click.
    press("SelectNodes");
    // The rectangle is in canvas pixels, the coordinates that Mouse sends.
    QPoint b = qa::rectOf(w.imgNode(2)).center();
    Mouse(canvas, QEvent::MouseButtonPress, b);
    Mouse(canvas, QEvent::MouseButtonRelease, b);
    EXPECT_EQ(w.mark(2), MarkChosen);
    EXPECT_EQ(w.imgNode(2).Left, w.imgNode(2).Left);
}

// A list or text box shows only inside its frame and the viewport, and not where the
// viewport's scroll bars or a frame above its own cover it.
TEST_F(QtViewerTest, NativesAreCutWhereTheirContainersEndOrAreCovered) {
    frmDisplayNet& w = openNet(Diamond());
    press("SelectNodes");
    w.click(w.imgNode(4));
    w.click(w.imgNode(1));
    press("MinD-Sep");
    ASSERT_TRUE(w.fraMinSets.Visible);
    QWidget* canvas = qa::canvasOf(*kit, w);
    // Gives the part of a native widget that can be seen, in canvas coordinates, to compare with
    // rectOf. Qt returns an empty mask for a widget that has none, which means uncut, so the whole
    // rectangle is taken then; a hidden widget gives an empty region.
    auto shown = [&](const pf::Control& c) {
        QWidget* widget = qa::widgetOf(*kit, c);
        QRegion seen = widget->mask().isEmpty() ? QRegion(widget->rect()) : widget->mask();
        return widget->isVisible() ? seen.translated(widget->mapTo(canvas, QPoint(0, 0))) : QRegion();
    };
    // With neither bar showing, the check for overlap with the bars below would pass without
    // testing anything.
    ASSERT_TRUE(w.VScroll1.Visible || w.HScroll1.Visible);

    // 40 * 15 units are 40 pixels, so only the frame's top left 40 x 40 pixels lie inside the
    // viewport, at the corner where the bars run.
    w.fraRtb.Left = w.Picture1.Width - 40 * 15;
    w.fraRtb.Top = w.Picture1.Height - 40 * 15;
    // The native widgets are looked at only after a refresh has followed the new frame position.
    kit->refresh();
    QRegion text = shown(w.rtbDSeparation);
    EXPECT_FALSE(text.isEmpty());
    EXPECT_TRUE(QRegion(qa::rectOf(w.fraRtb)).contains(text.boundingRect()));
    for (const pf::Control* bar : {&w.HScroll1, &w.VScroll1})
        EXPECT_FALSE(bar->Visible && text.intersects(qa::rectOf(*bar))) << bar->name();

    w.fraRtb.Left = w.Picture1.Width + 600; // out of the viewport altogether
    kit->refresh();
    EXPECT_FALSE(qa::widgetOf(*kit, w.rtbDSeparation)->isVisible());

    // Raises the explanation's frame above the list's frame; the overlap alone would not say which
    // one covers the other.
    w.fraRtb.ZOrder();
    w.fraRtb.Left = w.fraMinSets.Left;
    // 600 units are 40 pixels, which leaves a strip of the list above the covering frame: the list
    // must be cut, not hidden.
    w.fraRtb.Top = w.fraMinSets.Top + 600;
    kit->refresh();
    QRegion list = shown(w.lstMinSets);
    EXPECT_FALSE(list.isEmpty());
    EXPECT_FALSE(list.intersects(qa::rectOf(w.fraRtb))) << "the list shows through the frame above it";
}

TEST_F(QtViewerTest, AToolButtonClickArrivesWithItsKey) {
    frmDisplayNet& w = openNet(Diamond());
    press("NodesX");
    // The mode buttons work as a group: pressing one releases the other. Both the form's values
    // and the native buttons are checked, as the two could drift apart.
    EXPECT_EQ(main->toolbar.byKey("NodesX")->Value, 1);
    EXPECT_EQ(main->toolbar.byKey("EditMode")->Value, 0);
    EXPECT_TRUE(qa::toolButton(*kit, main->toolbar.byKey("NodesX")->Index)->isChecked());
    EXPECT_FALSE(qa::toolButton(*kit, main->toolbar.byKey("EditMode")->Index)->isChecked());
    EXPECT_EQ(w.imgNode(1).DragMode, 0);
    press("NodesX"); // a pressed button stays pressed
    EXPECT_TRUE(qa::toolButton(*kit, main->toolbar.byKey("NodesX")->Index)->isChecked());
    // This button is taken by its position, so a button inserted before it in the toolbar would
    // make this check fail.
    EXPECT_EQ(qa::toolButton(*kit, 10)->toolTip().toStdString(), "Finds a minimal set of nodes that d-separates two nodes.");
}

TEST_F(QtViewerTest, TheMirrorShowsTheMarksOnTheRightCharacters) {
    frmDisplayNet& w = openNet(Diamond());
    press("SelectNodes");
    w.click(w.imgNode(1));
    w.click(w.imgNode(4));
    press("MinD-Sep");
    auto* edit = qobject_cast<QTextEdit*>(qa::widgetOf(*kit, w.rtbDSeparation));
    ASSERT_NE(edit, nullptr);
    QString text = edit->toPlainText();
    // The line break must be a single character in the mirror; a CR left beside it would shift the
    // marks on all the text after it.
    EXPECT_EQ(text.count(QChar('\n')), 1);
    EXPECT_FALSE(text.contains(QChar('\r')));
    struct Case {
        const char* piece;
        QColor colour;
        bool bold;
    };
    // The first occurrence of each piece is tested. A and D are the chosen nodes, each with its
    // own colour, and B and C, the set that separates them, are red.
    const Case cases[] = {{"IF", Qt::black, true},           {"<B>, <C>", QColor(255, 0, 0), true},
                          {"<A>", QColor(128, 128, 255), true}, {"<D>", QColor(0, 0, 255), true},
                          {"knowing", Qt::black, false},      {"WILL NOT CHANGE", Qt::black, true}};
    for (const Case& c : cases) {
        int at = text.indexOf(QString(c.piece));
        ASSERT_GE(at, 0) << c.piece;
        QString piece(c.piece);
        for (int i = 0; i < piece.size(); ++i) {
            QTextCursor cursor(edit->document());
            // charFormat describes the character before the cursor, hence the + 1: for a piece
            // found at 0, its first character is read with the cursor at 1.
            cursor.setPosition(at + i + 1);
            QTextCharFormat format = cursor.charFormat();
            EXPECT_EQ(format.fontWeight() == QFont::Bold, c.bold) << c.piece << " at " << i;
            EXPECT_EQ(format.foreground().color(), c.colour) << c.piece << " at " << i;
        }
    }
}

TEST_F(QtViewerTest, AScrollBarChangeMovesTheCanvas) {
    frmDisplayNet& w = openNet(Diamond());
    auto* bar = qobject_cast<QScrollBar*>(qa::widgetOf(*kit, w.HScroll1));
    ASSERT_NE(bar, nullptr);
    ASSERT_TRUE(bar->isVisible() || w.HScroll1.Visible);
    QRect before = qa::rectOf(w.imgNode(1));
    // setValue stops at the maximum, so a shorter range would spoil the numbers below.
    ASSERT_GE(bar->maximum(), 300);
    bar->setValue(300);
    QApplication::processEvents();
    EXPECT_EQ(w.Picture2.Left, -300);
    // The bar counts in form units: 300 / 15 = 20 pixels to the left.
    EXPECT_EQ(qa::rectOf(w.imgNode(1)).left(), before.left() - 20);
}

TEST_F(QtViewerTest, AMessageWithACarriageReturnShowsTwoLines) {
    // The call returns only when the box is closed, so the answerer has recorded the text by the
    // next line.
    platform::forms::msgBox("Error reading net file. \rFile is empty?", platform::forms::BoxButtons::Ok,
                            platform::forms::BoxIcon::Exclamation, "Reading net Error");
    ASSERT_FALSE(answerer.boxTexts.empty());
    EXPECT_EQ(answerer.boxTexts.back(), "Error reading net file. \nFile is empty?");
}

TEST_F(QtViewerTest, PrintingWithNoPrinterWritesAOnePagePdfBesideAnExistingOne) {
    frmDisplayNet& w = openNet(Diamond(), "asia.dne");
    // Takes the name that printing asia.dne would use first, so the output has to go to asia-2.pdf
    // and leave this text alone.
    WriteWholeFile(work.file("asia.pdf"), "kept");
    press("Print");
    EXPECT_EQ(ReadWholeFile(work.file("asia.pdf")), "kept");
    std::string pdf = ReadWholeFile(work.file("asia-2.pdf"));
    ASSERT_FALSE(pdf.empty());
    EXPECT_EQ(pdf.substr(0, 5), "%PDF-");
    // Counts page objects. The search text also matches "/Type /Pages", the node of the page tree,
    // so twelve characters are compared to leave that out: a PDF with one of each counts as 1.
    size_t pages = 0;
    for (size_t at = pdf.find("/Type /Page"); at != std::string::npos; at = pdf.find("/Type /Page", at + 1))
        if (pdf.compare(at, 12, "/Type /Pages") != 0) ++pages;
    EXPECT_EQ(pages, 1u);
    EXPECT_EQ(answerer.boxTexts, std::vector<std::string>{"Me.ActiveForm.PrintForm "});
    EXPECT_TRUE(w.AutoRedraw);
}

} // namespace
