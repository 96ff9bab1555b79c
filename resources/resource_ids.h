#pragma once
// Identifiers shared by ustawnik.rc and the code that loads the resources.
// Plain #defines: windres reads this header too.

#define IDI_ZATWIERDZ 101
#define IDI_ZAMKNIJ 102
#define IDB_WAITING 103
