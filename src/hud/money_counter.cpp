#include "hud/money_counter.h"

#include "core/number_notation.h"

using Pelmora::HCPelmoraCore::MoneyText;

void MoneyCounter::setMoney(double value) {
  _money = value;
  if (moneyText) moneyText->text = MoneyText::Format(value, 1, 1, true);
  OnMoneyAmountChanged.Raise();
}

void MoneyCounter::DeclareFields(Pelmora::Platform::FieldVisitor& fields) {
  Component::DeclareFields(fields);
  fields("moneyText", moneyText);
}
