/*
 * Money changes reach the text by way of the wallet: setMoney only assigns there, and the
 * OnChanged subscription made in Awake calls Show, so assignments from other code are shown as
 * well.
 */
#include "hud/money_counter.h"

#include "core/number_notation.h"
#include "economy/progress.h"

using Pelmora::HCPelmoraCore::MoneyText;

void MoneyCounter::Awake() { _walletChanged = Progress::wallet().OnChanged.Add<&MoneyCounter::Show>(this); }

double MoneyCounter::Money() const { return Progress::wallet().Money(); }

void MoneyCounter::setMoney(double value) { Progress::wallet().SetMoney(value); }

void MoneyCounter::Show() {
  if (moneyText) moneyText->text = MoneyText::Format(Money(), 1, 1, true);
  OnMoneyAmountChanged.Raise();
}

void MoneyCounter::DeclareFields(Pelmora::Platform::FieldVisitor& fields) {
  Component::DeclareFields(fields);
  fields("moneyText", moneyText);
}
