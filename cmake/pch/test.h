// Precompiled header of the tests.
#pragma once
#include "ui.h"
#include <QtTest>
