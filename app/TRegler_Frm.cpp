/*
 * Builds the controller window as two group boxes, each a two-row grid of caption and gain edit,
 * and keeps its four edits in step with the document both ways. Leaving an edit parses its text
 * and, for an integer, calls the matching document setter; a real change makes the document call
 * DocumentChanged, which rewrites all four edits. The window attaches to the document on
 * construction and detaches in its destructor, so the document must outlive it.
 */
#include "TRegler_Frm.h"

#include "DialogService.h"
#include "FormHelpers.h"
#include "LeaveHandler.h"
#include "TMyDocument.h"
#include "Texts.h"
#include "WindowPlacement.h"

#include <QCoreApplication>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QScreen>
#include <QVBoxLayout>

namespace {

QString Text(const char* german) {
    return QCoreApplication::translate("TRegler_Frm", german);
}

QLineEdit* GainEdit(QGroupBox* group, const char* name) {
    auto* edit = NamedControl<QLineEdit>(group, name);
    // The edits show this placeholder, not a gain, until DocumentChanged first runs.
    edit->setText(QStringLiteral("000000"));
    return edit;
}

} // namespace

TRegler_Frm::TRegler_Frm(TMyDocument& document, DialogService& dialogs, QWidget* parent)
    : RetranslatingWindow<QWidget>(parent, Qt::Dialog | Qt::CustomizeWindowHint |
                                               Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                                               Qt::WindowCloseButtonHint),
      document_(document), dialogs_(dialogs) {
    setObjectName(QStringLiteral("Regler_Frm"));
    poscontr_GrB = NamedControl<QGroupBox>(this, "poscontr_GrB");
    speedcontr_GrB = NamedControl<QGroupBox>(this, "speedcontr_GrB");
    P_pos_ED = GainEdit(poscontr_GrB, "P_pos_ED");
    I_pos_ED = GainEdit(poscontr_GrB, "I_pos_ED");
    P_gesch_ED = GainEdit(speedcontr_GrB, "P_gesch_ED");
    I_gesch_ED = GainEdit(speedcontr_GrB, "I_gesch_ED");

    QGroupBox* groups[] = {poscontr_GrB, poscontr_GrB, speedcontr_GrB, speedcontr_GrB};
    QLineEdit* edits[] = {P_pos_ED, I_pos_ED, P_gesch_ED, I_gesch_ED};
    for (QGroupBox* group : {poscontr_GrB, speedcontr_GrB}) {
        new QGridLayout(group);
    }
    for (int i = 0; i < 4; ++i) {
        gainCaptions_[i] = new QLabel(groups[i]);
        // The cast holds because the loop above gave each of the two groups a QGridLayout.
        auto* grid = static_cast<QGridLayout*>(groups[i]->layout());
        grid->addWidget(gainCaptions_[i], i % 2, 0);
        grid->addWidget(edits[i], i % 2, 1);
    }
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(poscontr_GrB);
    layout->addWidget(speedcontr_GrB);

    LeaveHandler::attach(*P_pos_ED, [this] { P_pos_EDExit(); });
    LeaveHandler::attach(*I_pos_ED, [this] { I_pos_EDExit(); });
    LeaveHandler::attach(*P_gesch_ED, [this] { P_gesch_EDExit(); });
    LeaveHandler::attach(*I_gesch_ED, [this] { I_gesch_EDExit(); });

    document_.Attach(*this);
    retranslate();
    resize(sizeHint().expandedTo(QSize(240, 0)));
    // Without a stored placement the window opens in the middle of the screen.
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        move(screen->availableGeometry().center() - rect().center());
    }
    RestoreWindowPlacement(*this);
}

TRegler_Frm::~TRegler_Frm() {
    document_.Detach(*this);
}

void TRegler_Frm::P_pos_EDExit() {
    std::int32_t gain = 0;
    if (readGain(*P_pos_ED, gain)) {
        document_.SetPosP(gain);
    }
}

void TRegler_Frm::I_pos_EDExit() {
    std::int32_t gain = 0;
    if (readGain(*I_pos_ED, gain)) {
        document_.SetPosI(gain);
    }
}

void TRegler_Frm::P_gesch_EDExit() {
    std::int32_t gain = 0;
    if (readGain(*P_gesch_ED, gain)) {
        document_.SetSpeedP(gain);
    }
}

void TRegler_Frm::I_gesch_EDExit() {
    std::int32_t gain = 0;
    if (readGain(*I_gesch_ED, gain)) {
        document_.SetSpeedI(gain);
    }
}

bool TRegler_Frm::readGain(const QLineEdit& edit, std::int32_t& gain) {
    int value = 0;
    // On bad input no setter runs, so the document keeps its old gain while the edit keeps the
    // user's text.
    if (!ReadInteger(edit.text(), value)) {
        dialogs_.messageBox(Texts::text(QStringLiteral("IntNeeded")), QStringLiteral("Error"),
                            MessageIcon::Stop, MessageButtons::Ok);
        return false;
    }
    gain = value;
    return true;
}

void TRegler_Frm::DocumentChanged(TDocument& document) {
    // A document that is not a TMyDocument leaves the edits as they are.
    const auto* doc = dynamic_cast<TMyDocument*>(&document);
    if (!doc) {
        return;
    }
    // Every notification rewrites all four edits, whichever value changed, so text not yet
    // committed by leaving an edit is replaced.
    P_pos_ED->setText(QString::number(doc->PosP()));
    P_gesch_ED->setText(QString::number(doc->SpeedP()));
    I_pos_ED->setText(QString::number(doc->PosI()));
    I_gesch_ED->setText(QString::number(doc->SpeedI()));
}

void TRegler_Frm::retranslate() {
    setWindowTitle(Text("Regler"));
    poscontr_GrB->setTitle(Text("Positionsregler"));
    speedcontr_GrB->setTitle(Text("Geschwindigkeitsregler"));
    for (int i = 0; i < 4; ++i) {
        gainCaptions_[i]->setText(i % 2 == 0 ? Text("P-Anteil") : Text("I-Anteil"));
    }
}

void TRegler_Frm::showEvent(QShowEvent* event) {
    // Retranslating at each show picks up a language changed while the window was hidden.
    retranslate();
    QWidget::showEvent(event);
}
