/*
 * Copies the drive document into the Position and Parameter tabs, the drive link and the cyclic
 * thread each time the document reports a change. Before that, some edit fields are written back
 * into the document. The current limit and the scale start and end are read from their edits, so
 * what is shown next already includes what the user typed. The order of steps matters: later
 * captions are built from edit texts and values that earlier steps have just set.
 */
#include "DocumentWiring.h"

#include "BusSession.h"
#include "FormHelpers.h"
#include "NumberHelpers.h"
#include "ParameterTab.h"
#include "PositionBar.h"
#include "PositionTab.h"
#include "TMyDocument.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QSlider>

#include <cmath>

namespace {

// A number as the program prints its computed captions (no exponent for whole numbers).
QString NumberText(double value) {
    return QString::number(value, 'g', 15);
}

} // namespace

// The references are kept for the object's whole life, so the document, the tabs and the session
// must outlive it.
DocumentWiring::DocumentWiring(TMyDocument& document, PositionTab& position,
                               ParameterTab& parameters, BusSession& session)
    : document_(document), position_(position), parameters_(parameters), session_(session) {
    document_.Attach(*this);
}

DocumentWiring::~DocumentWiring() {
    // After this the document no longer calls DocumentChanged on an object being destroyed.
    document_.Detach(*this);
}

void DocumentWiring::refresh() {
    // Runs the same path as a real change, so the edits are also written back into the document.
    DocumentChanged(document_);
}

void DocumentWiring::DocumentChanged(TDocument& document) {
    // Documents of any other type are ignored.
    auto* doc = dynamic_cast<TMyDocument*>(&document);
    if (!doc) {
        return;
    }
    PositionTab& t = position_;
    ParameterTab& p = parameters_;
    PositionBar& bar = *t.Bar;
    int value = 0;
    // 1.
    if (ReadInteger(t.maxSollstrom_ED->text(), value)) {
        doc->SetCurrentLimit(value);
    }
    // 2.
    const std::int32_t gains[] = {doc->PosP(), doc->SpeedP(), doc->PosI(), doc->SpeedI()};
    QSlider* gainBars[] = {t.P_pos_TB, t.P_gesch_TB, t.I_pos_TB, t.I_gesch_TB};
    QLineEdit* gainEdits[] = {t.P_pos_ED, t.P_gesch_ED, t.I_pos_ED, t.I_gesch_ED};
    for (int i = 0; i < 4; ++i) {
        gainBars[i]->setValue(gains[i]);
        gainEdits[i]->setText(QString::number(gains[i]));
    }
    // 3.
    const QString unit = doc->PositionUnit();
    const QString timeUnit = doc->TimeUnit();
    // Only items the lists hold are selected; an unknown unit leaves the list without selection.
    p.Einheit_CB->setCurrentIndex(p.Einheit_CB->findText(unit));
    p.Gesch_CB->setCurrentIndex(p.Gesch_CB->findText(timeUnit));
    // 4.
    if (ReadInteger(t.anfang_ED->text(), value)) {
        doc->SetScaleStart(value);
    }
    if (ReadInteger(t.ziel_ED->text(), value)) {
        doc->SetScaleEnd(value);
    }
    const std::int32_t start = doc->ScaleStart();
    const std::int32_t end = doc->ScaleEnd();
    // 5.
    if (end != start) {
        bar.EndStart_Img->move(TTimerThread::MarkerLeft(doc->LowerLimit(), start, end),
                               bar.EndStart_Img->y());
        bar.EndEnd_Img->move(TTimerThread::MarkerLeft(doc->UpperLimit(), start, end),
                             bar.EndEnd_Img->y());
    }
    // 6.
    p.anfangEnd_ED->setText(QString::number(doc->LowerLimit()));
    p.EndeEnd_ED->setText(QString::number(doc->UpperLimit()));
    // 7. The target mark measures from the start edit's value.
    if (end != start && ReadInteger(t.anfang_ED->text(), value)) {
        const qint64 left = (static_cast<qint64>(doc->TargetPosition()) - value) * 327 /
                                (static_cast<qint64>(end) - start) +
                            PositionBar::kLeftEnd;
        bar.Sollpos_Img->move(static_cast<int>(left), bar.Sollpos_Img->y());
    }
    // 8.
    const QString target = QString::number(doc->TargetPosition());
    // Step 12 builds a caption from Sollpos2_ED, so this must come first.
    for (QLineEdit* edit : {t.Sollpos_ED, p.Sollpos2_ED, t.Sollpos3_ED}) {
        edit->setText(target);
    }
    t.Sollgesch_ED->setText(doc->SpeedSetPoint());
    p.Edit14->setText(doc->SpeedSetPoint());
    p.Edit7->setText(QString::number(doc->ReferenceSpeed()));
    // 9.
    int percent = 0;
    // When the set-point is not an integer, percent stays 0 and the link gets a speed set-point of
    // 0.
    const bool percentValid = ReadInteger(doc->SpeedSetPoint(), percent);
    session_.link.setTargetPosition(doc->TargetPosition());
    // For example, 50 percent gives trunc(0.5 * 16384) = 8192.
    session_.link.setSpeedSetPoint(static_cast<std::int32_t>(std::trunc(percent * 0.01 * 16384)));
    session_.link.setCurrentLimit(doc->CurrentLimit());
    // 10.
    const QString speed =
        QStringLiteral("% = ") +
        (percentValid ? NumberText(RoundToDecimals(doc->ReferenceSpeed() * percent * 0.01, 0))
                      : QString()) +
        unit + QLatin1Char('/') + timeUnit;
    t.SollGesch_Lab->setText(speed);
    p.SollGesch2_Lab->setText(speed);
    // 11.
    const bool limitsShown = doc->LowerLimit() != 0 || doc->UpperLimit() != 0;
    bar.EndStart_Img->setVisible(limitsShown);
    bar.EndEnd_Img->setVisible(limitsShown);
    // 12.
    p.Sollpospar_ED->setText(p.Sollpos2_ED->text() + unit);
    p.Lageist_Lab->setText(p.Lageist_ED->text() + unit);
    t.Sollpos3_Lab->setText(unit);
    p.Einheit1_Lab->setText(unit + QLatin1Char('/') + timeUnit);
    p.Einheit2_Lab->setText(unit + QLatin1Char('/') + timeUnit);
    // 13.
    if (session_.cyclicThread) {
        session_.cyclicThread->setScale(start, end);
        session_.cyclicThread->setActualPosition(0);
    }
}
