#include "hud/money_counter.h"

#include "core/math_helper.h"

using Pelmora::HCPelmoraCore::MathHelper;

void MoneyCounter::setMoney(double value) {
  _money = value;
  if (moneyText) moneyText->text = MathHelper::ToAmericanMoneyStringFormat(value, 1, 1, true);
  OnMoneyAmountChanged.Raise();
}

void MoneyCounter::DeclareFields(Pelmora::Platform::FieldVisitor& fields) {
  Component::DeclareFields(fields);
  fields("moneyText", moneyText);
}
