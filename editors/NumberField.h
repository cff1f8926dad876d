// The spin boxes of the editors with one rule for what is typed: a keystroke is never dropped
// for the value it makes. A number outside the limits stays on screen and is held at the
// nearest limit when the entry ends, with a message; a character that cannot belong to a
// number is refused, with a message. A dot and a comma both separate the fraction.
#pragma once

#include "ModelResult.h"
#include "UserNumber.h"

#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QSpinBox>

#include <cmath>
#include <functional>
#include <type_traits>

template <class TBase> // QSpinBox or QDoubleSpinBox
class TNumberField : public TBase {
public:
    using TBase::TBase;
    using TValue = decltype(std::declval<const TBase&>().value());

    // Where the field's messages go (a status line, a line under the grid).
    std::function<void(const QString&)> OnMessage;

    // A refused character says what the field takes.
    void ReportRefusals() {
        QObject::connect(this->lineEdit(), &QLineEdit::inputRejected, this, [this] {
            Say(Limits().Whole
                    ? LocalText("Введите целое число от %1 до %2", "Type a whole number from %1 to %2")
                          .arg(this->textFromValue(this->minimum()), this->textFromValue(this->maximum()))
                    : LocalText("Введите число от %1 до %2; дробную часть можно отделить точкой или "
                                "запятой",
                                "Type a number from %1 to %2; a dot or a comma separates the fraction")
                          .arg(this->textFromValue(this->minimum()), this->textFromValue(this->maximum())));
        });
    }

    QValidator::State validate(QString& AText, int&) const override {
        switch (NumberEntryState(AText, Limits(), this->locale())) {
        case TEntryState::Complete:
            return QValidator::Acceptable;
        case TEntryState::Unfinished:
            return QValidator::Intermediate;
        default:
            return QValidator::Invalid;
        }
    }

    // The entry ends with a text the field cannot take as it is: a number beyond a limit is held
    // there (and the installer told), anything else gives the value the field had.
    void fixup(QString& AText) const override {
        const std::optional<TSettledEntry> Entry = SettleNumberEntry(AText, Limits(), this->locale());
        if (!Entry) {
            AText = this->textFromValue(this->value());
            return;
        }
        const QString Typed = AText.trimmed();
        AText = this->textFromValue(TValue(Entry->Value));
        if (Entry->Clamped)
            Say(LocalText("Число %1 вне пределов %2..%3: взято %4", "%1 is outside %2..%3: %4 was taken")
                    .arg(Typed, this->textFromValue(this->minimum()), this->textFromValue(this->maximum()),
                         AText));
    }

    TValue valueFromText(const QString& AText) const override {
        const std::optional<TSettledEntry> Entry = SettleNumberEntry(AText, Limits(), this->locale());
        if (!Entry)
            return this->value();
        if constexpr (std::is_integral_v<TValue>)
            return TValue(std::nearbyint(Entry->Value));
        else
            return Entry->Value;
    }

protected:
    TNumberLimits Limits() const {
        TNumberLimits Limits{double(this->minimum()), double(this->maximum()), std::is_integral_v<TValue>};
        if constexpr (!std::is_integral_v<TValue>)
            Limits.Decimals = this->decimals();
        return Limits;
    }

private:
    void Say(const QString& AText) const {
        if (OnMessage)
            OnMessage(AText);
    }
};
