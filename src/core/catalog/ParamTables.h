#pragma once

#include "catalog/ParamDescription.h"

#include <QList>

// The parameters of each model, in the order a screen lists them (the channel drop-down first).
namespace qv {

QList<ParamDescription> tarnParameters();
QList<ParamDescription> vellParameters();
QList<ParamDescription> kiroParameters();
QList<ParamDescription> morvParameters();
QList<ParamDescription> ravoParameters();

} // namespace qv
