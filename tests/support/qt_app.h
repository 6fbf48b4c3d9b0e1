// One QApplication for a whole test executable, created on first use; any
// test needing widgets, images or fonts calls ensureQtApp() first.
#pragma once

class QApplication;

QApplication& ensureQtApp();
