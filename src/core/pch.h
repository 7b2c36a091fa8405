#pragma once
#include <QtCore>
#include <QtSql>
#include <QtWidgets>
