#include "CyclicValuesDisplay.h"

#include "ParameterTab.h"
#include "PositionBar.h"
#include "PositionTab.h"
#include "Texts.h"

#include <QLabel>
#include <QStatusBar>
#include <QStyle>

namespace {

QColor ColourOf(TTimerThread::DisplayColour colour, const QLabel& label) {
    switch (colour) {
    case TTimerThread::DisplayColour::Maroon:
        return {128, 0, 0};
    case TTimerThread::DisplayColour::Blue:
        return {0, 0, 255};
    case TTimerThread::DisplayColour::Red:
        return {255, 0, 0};
    case TTimerThread::DisplayColour::Lime:
        return {0, 255, 0};
    case TTimerThread::DisplayColour::WindowText:
        break;
    }
    return label.style() ? label.style()->standardPalette().color(QPalette::WindowText)
                         : QColor(Qt::black);
}

void SetFontColour(QLabel& label, const QColor& colour) {
    QPalette palette = label.palette();
    palette.setColor(QPalette::WindowText, colour);
    label.setPalette(palette);
}

void SetText(QLabel* label, const QString& text) {
    if (label && label->text() != text) {
        label->setText(text);
    }
}

} // namespace

CyclicValuesDisplay::CyclicValuesDisplay(PositionTab& position, ParameterTab& parameter,
                                         QStatusBar& statusBar, QObject* parent)
    : QObject(parent), position_(position), parameter_(parameter), statusBar_(statusBar) {
    deferred_.setSingleShot(true);
    connect(&deferred_, &QTimer::timeout, this, &CyclicValuesDisplay::apply);
}

void CyclicValuesDisplay::present(Snapshot snapshot) {
    pending_ = std::move(snapshot);
    hasPending_ = true;
    if (!sinceApplied_.isValid() || sinceApplied_.elapsed() >= kIntervalMs) {
        apply();
    } else if (!deferred_.isActive()) {
        deferred_.start(static_cast<int>(kIntervalMs - sinceApplied_.elapsed()));
    }
}

void CyclicValuesDisplay::flush() {
    if (hasPending_) {
        apply();
    }
}

void CyclicValuesDisplay::discardPending() {
    deferred_.stop();
    hasPending_ = false;
}

void CyclicValuesDisplay::setProcessDataLabels(QLabel* hzsw, QLabel* statusWord) {
    processDataHzsw_ = hzsw;
    processDataStatusWord_ = statusWord;
}

void CyclicValuesDisplay::apply() {
    deferred_.stop();
    hasPending_ = false;
    sinceApplied_.start();
    const TTimerThread::xyz& v = pending_.values;
    const QString& unit = pending_.positionUnit;
    PositionTab& p = position_;

    SetText(p.Zielreached_Lab, v.targetReachedText);
    QLabel* marker = p.Bar->Istpos_Img;
    if (marker->x() != v.markerPosition) {
        marker->move(v.markerPosition, marker->y());
    }
    SetText(p.Istpos_Lab, v.actualPositionText + unit);
    SetText(p.Mompos_Lab, v.secondActualPositionText + unit);
    SetText(parameter_.Lageist_Lab, QString::number(pending_.actualPosition) + unit);
    SetText(p.Iststrom_Lab, v.currentText);
    SetText(p.Istgesch_Lab, v.speedText);
    SetText(p.FehlerTitel_Lab, v.faultTitleText);
    SetText(p.ErrNum_Lab, v.faultNumberText);
    SetText(p.ErrDisc_Lab, v.faultDescriptionText);
    SetText(p.WarnBin_Lab, v.warningBitsText);
    SetText(p.BitZahl_Lab, v.warningListText);
    SetText(p.show_STW, v.controlWordText);
    SetText(p.ZSWDesc_Lab, v.statusMeaningText);
    SetText(p.AktualBlock_Lab, v.blockText);
    SetText(p.HZSW_Lab, v.hzswText);
    SetText(processDataHzsw_, v.hzswText);
    SetFontColour(*p.ZSWDesc_Lab, ColourOf(v.statusColour, *p.ZSWDesc_Lab));
    SetFontColour(*p.FehlerTitel_Lab, ColourOf(v.faultColour, *p.FehlerTitel_Lab));
    if (statusBar_.currentMessage() != pending_.statusBarText) {
        statusBar_.showMessage(pending_.statusBarText);
    }
    SetText(p.Label37, v.statusWordText);
    SetText(processDataStatusWord_, v.statusWordHexText);
    SetText(p.Temperatur_Lab, Texts::text(QStringLiteral("Temperatur_Lab")) + QLatin1Char(' ') +
                                  v.temperatureText + QStringLiteral("°C"));
}
