// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/calib_form.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QFile>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTextBlock>
#include <algorithm>
#include <new>

#include "app/compact_style.h"
#include "app/document_commands.h"
#include "app/fit_details/fit_details_window.h"
#include "app/fit_details/fit_source.h"
#include "app/form_layout.h"
#include "app/guarded_command.h"
#include "app/pane_box.h"
#include "app/results_output.h"
#include "app/text_panes.h"
#include "app/window_run_host.h"
#include "core/document_units.h"
#include "core/input_document.h"
#include "core/platform_error.h"
#include "core/version.h"

namespace vemtra {
namespace {

constexpr const char* kDesignCaption = "Tovrenik's Skorvel   Vemtra";
constexpr const char* kStartCaption = "Tovrenik's Skorvel   Vemtra " VEMTRA_VERSION;
constexpr int kClientWidth = 549;
constexpr int kClientHeight = 366;

// "MS Sans Serif" where it exists; else a face of like width, so captions fit their bounds.
QFont SansFont(int pixelHeight) {
    QFont font;
    font.setFamilies({"MS Sans Serif", "Liberation Sans", "Arial"});
    font.setPixelSize(pixelHeight);
    return font;
}

// Neither face exists on Linux: the style hint makes the fallback a fixed-pitch face, so the
// report's columns line up.
QFont PaneFont() {
    QFont font("Fixedsys");
    font.setPixelSize(12);
    font.setStyleHint(QFont::TypeWriter);
    font.setFixedPitch(true);
    return font;
}

template <typename Widget>
Widget* Named(Widget* widget, const char* name, QRect bounds) {
    widget->setObjectName(name);
    widget->setGeometry(bounds);
    return widget;
}

void SetUpPane(QPlainTextEdit* pane) {
    pane->setFont(PaneFont());
    pane->setLineWrapMode(QPlainTextEdit::NoWrap);
    pane->setTabChangesFocus(true);
    pane->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
}

// The main window as the details window sees it; a child of the main window.
class FormFitSource : public QObject, public FitSource {
  public:
    explicit FormFitSource(TCalib_Form& form) : QObject(&form), form_(form) {
        setObjectName("FitDetailsSource");
    }
    std::optional<RunResult> lastRun() const override { return form_.lastRun(); }
    std::optional<std::string> lastRunText() const override { return form_.lastRunText(); }
    QString inputPath() const override { return form_.inputPath(); }
    QuantityUnits quantityUnits() const override { return form_.lastUnits(); }
    int orderAsked() const override { return form_.lastOrderAsked(); }
    void selectOrderAndCalculate(int order) override { form_.selectOrderAndCalculate(order); }
    void selectLine(int line) override { form_.selectEditorLine(line); }

  private:
    TCalib_Form& form_;
};

}  // namespace

TCalib_Form::TCalib_Form(Dialogs& dialogs, QStringList arguments) : dialogs_(dialogs) {
    setObjectName("Calib_Form");
    setWindowTitle(kDesignCaption);
    setFont(SansFont(11));
    BuildControls();
    BuildMenus();
    document_ = new DocumentCommands(*rawdataMemo, dialogs_, std::move(arguments), this);
    document_->setObjectName("DocumentCommands");
    ConnectDocument();
    move(16, 9);
    // The design's client area, below the menu bar; the frame is the window manager's.
    resize(kClientWidth, kClientHeight + MainMenu1->sizeHint().height());
    rawdataMemo->document()->setModified(false);
    FormCreate();
}

void TCalib_Form::BuildControls() {
    auto* client = new QWidget(this);
    client->setObjectName("ClientArea");
    setCentralWidget(client);
    client->installEventFilter(this);

    rawdataMemo = Named(new EditorPane(client), "rawdataMemo", {3, 0, 200, 366});
    rawdataMemo->SetCapacityRefusal([this] { dialogs_.Error(kTextExceedsMemoCapacity); });
    SetUpPane(rawdataMemo);
    rawdataMemo->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);

    calc_btn = Named(new QPushButton("calculate", client), "calc_btn", {32, 328, 75, 25});
    connect(calc_btn, &QPushButton::clicked, this, &TCalib_Form::calc_btnClick);

    ME_CheckBox =
        Named(new QCheckBox("use ME- offset (32768)", client), "ME_CheckBox", {248, 336, 129, 17});

    Memo_out = Named(new QPlainTextEdit(client), "Memo_out", {187, 0, 20, 366});
    SetUpPane(Memo_out);
    Memo_out->setReadOnly(true);
    Memo_out->setUndoRedoEnabled(false);
    Memo_out->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    Memo_out->setFocusPolicy(Qt::StrongFocus);
    Memo_out->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);

    Splitter1 = Named(new SplitterBar(client), "Splitter1", {0, 0, 3, 366});

    GroupBox1 = Named(new PaneBox(client), "GroupBox1", {24, 0, 361, 297});
    GroupBox1->setTitle("Editor  /  Results");

    OrderComboBox1 = Named(new QComboBox(client), "OrderComboBox1", {280, 312, 169, 24});
    OrderComboBox1->setFont(SansFont(13));
    OrderComboBox1->addItems({" 1st order approximation", " 2nd order approximation",
                              " 3rd order approximation", " 4th order approximation",
                              " 5th order approximation"});
    OrderComboBox1->setCurrentIndex(-1);

    auto* compact = new CompactStyle;
    compact->setParent(this);
    ME_CheckBox->setStyle(compact);
    OrderComboBox1->setStyle(compact);

    setTabOrder(calc_btn, ME_CheckBox);
    setTabOrder(ME_CheckBox, rawdataMemo);
    setTabOrder(rawdataMemo, Memo_out);
    setTabOrder(Memo_out, OrderComboBox1);
}

void TCalib_Form::BuildMenus() {
    MainMenu1 = menuBar();
    MainMenu1->setObjectName("MainMenu1");
    const auto item = [this](QMenu* menu, const char* name, const char* text, auto handler) {
        QAction* action = menu->addAction(text);
        action->setObjectName(name);
        connect(action, &QAction::triggered, this, handler);
        return action;
    };
    File1 = MainMenu1->addMenu("&File");
    File1->setObjectName("File1");
    New1 = item(File1, "New1", "New", &TCalib_Form::New1Click);
    Open1 = item(File1, "Open1", "Open", &TCalib_Form::Open1Click);
    Save1 = item(File1, "Save1", "Save", &TCalib_Form::Save1Click);
    Saveas1 = item(File1, "Saveas1", "Save as ...", &TCalib_Form::Saveas1Click);
    Exit1 = item(File1, "Exit1", "Exit", &TCalib_Form::Exit1Click);
    Save1->setEnabled(false);
    Saveas1->setEnabled(false);

    Results1 = MainMenu1->addMenu("Results");
    Results1->setObjectName("Results1");
    Results1->menuAction()->setObjectName("Results1");
    Writetofile1 = item(Results1, "Writetofile1", "Write to file", &TCalib_Form::Writetofile1Click);
    Print1 = item(Results1, "Print1", "Print", &TCalib_Form::Print1Click);
    item(Results1, "FitDetails1", "Fit details", &TCalib_Form::FitDetails1Click);
}

// What the document's commands change in the rest of the window.
void TCalib_Form::ConnectDocument() {
    connect(document_, &DocumentCommands::captionChanged, this, &QWidget::setWindowTitle);
    connect(document_, &DocumentCommands::resultsDiscarded, this, [this] {
        Results1->menuAction()->setEnabled(false);
        Memo_out->clear();
    });
    connect(document_, &DocumentCommands::saveCommandsEnabled, this, [this](bool save, bool as) {
        Save1->setEnabled(save);
        Saveas1->setEnabled(as);
    });
}

void TCalib_Form::FormCreate() {
    GroupBox1->Adopt(rawdataMemo, Splitter1, Memo_out);
}

void TCalib_Form::FormShow() {
    // Editor, splitter of 10 against its right edge, results pane filling the rest.
    GroupBox1->ArrangePanes(rawdataMemo->width());
    Results1->menuAction()->setEnabled(false);
    OrderComboBox1->setCurrentIndex(1);
    const bool openArgument = document_->StartUp();
    setWindowTitle(kStartCaption);
    calc_btn->setFocus();
    Guarded([this] { FormResize(); });
    if (openArgument) Open1Click();
}

void TCalib_Form::ShowAtStartUp() {
    FormShow();
    show();
}

void TCalib_Form::FormResize() {
    const QSize client = centralWidget()->size();
    const FormLayout layout =
        ComputeFormLayout(client.width(), client.height(), GroupBox1->x(), GroupBox1->y(),
                          {calc_btn->width(), OrderComboBox1->width(), ME_CheckBox->width()});
    // A negative size shows as an empty box.
    GroupBox1->resize(std::max(0, layout.groupWidth), std::max(0, layout.groupHeight));
    calc_btn->move(layout.buttonLeft, layout.rowTop);
    OrderComboBox1->move(layout.orderListLeft, layout.rowTop);
    ME_CheckBox->move(layout.checkBoxLeft, layout.rowTop);
}

bool TCalib_Form::eventFilter(QObject* watched, QEvent* event) {
    if (watched == centralWidget() && event->type() == QEvent::Resize)
        Guarded([this] { FormResize(); });
    return QMainWindow::eventFilter(watched, event);
}

void TCalib_Form::closeEvent(QCloseEvent* event) {
    // Closing stops when the user wanted the text kept and it was not saved.
    bool closing = false;
    Guarded([&] { closing = document_->MaybeSave(); });
    event->setAccepted(closing);
}

void TCalib_Form::Exit1Click() {
    close();
}

void TCalib_Form::New1Click() {
    Guarded([this] { document_->New(); });
}

void TCalib_Form::Open1Click() {
    Guarded([this] { document_->Open(); });
}

void TCalib_Form::Save1Click() {
    Guarded([this] { document_->Save(); });
}

void TCalib_Form::Saveas1Click() {
    Guarded([this] { document_->SaveAs(); });
}

void TCalib_Form::calc_btnClick() {
    lastRun_.reset();
    lastRunText_.reset();
    lastUnits_ = {};
    // With no item selected the run takes the 2nd order.
    lastOrderAsked_ = OrderComboBox1->currentIndex() >= 0 ? OrderComboBox1->currentIndex() + 1 : 2;
    Guarded([this] {
        WindowRunHost host(
            {*rawdataMemo, *OrderComboBox1, *ME_CheckBox, *Memo_out, *Results1->menuAction()},
            dialogs_);
        RunResult result = CalculationRun(host);
        if (result.ending != RunEnding::Report) return;
        // The lines as the run read them, before anyone edits them again.
        lastUnits_ = DocumentUnits(host);
        lastRun_ = std::move(result);
        try {
            lastRunText_ = DocumentFileBytes(DocumentOf(*rawdataMemo->document()));
        } catch (const PlatformError&) {
            // A character no 8-bit file holds: the certificate says the text is not known.
        }
    });
    emit calculationFinished();
}

void TCalib_Form::selectOrderAndCalculate(int order) {
    OrderComboBox1->setCurrentIndex(order - 1);
    calc_btnClick();
}

QString TCalib_Form::inputPath() const {
    return document_->DocumentName();
}

void TCalib_Form::selectEditorLine(int line) {
    const QTextBlock block = rawdataMemo->document()->findBlockByNumber(line - 1);
    if (!block.isValid()) return;
    QTextCursor cursor(block);
    cursor.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
    rawdataMemo->setTextCursor(cursor);
    rawdataMemo->ensureCursorVisible();
}

void TCalib_Form::Writetofile1Click() {
    Guarded([this] { WriteResultsToFile(*Memo_out, dialogs_, document_->ResultsDialog()); });
}

void TCalib_Form::FitDetails1Click() {
    openFitDetails();
}

FitDetailsWindow* TCalib_Form::openFitDetails() {
    auto* window = findChild<FitDetailsWindow*>(QString(), Qt::FindDirectChildrenOnly);
    if (window == nullptr) {
        window = new FitDetailsWindow(*new FormFitSource(*this), dialogs_, this);
        connect(this, &TCalib_Form::calculationFinished, window, &FitDetailsWindow::Refresh);
    }
    window->Present();
    return window;
}

void TCalib_Form::Print1Click() {
    Guarded([this] { PrintResults(*Memo_out, dialogs_); });
}

bool TCalib_Form::Guarded(const std::function<void()>& command) {
    return RunGuarded(dialogs_, command);
}

}  // namespace vemtra
