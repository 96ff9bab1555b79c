#pragma once
// Identifiers shared by ustawnik.rc and the code that loads the resources.
// Plain #defines: windres reads this header too.

// The application's own icon: the lowest number, so the executable shows it.
#define IDI_USTAWNIK 100
#define IDI_ZATWIERDZ 101
#define IDI_ZAMKNIJ 102
#define IDB_WAITING 103
