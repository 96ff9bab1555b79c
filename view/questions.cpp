#include "view/questions.h"

#include <stdexcept>
#include <vector>

namespace {
constexpr unsigned AskQuestion = mb::YesNo | mb::IconQuestion;
constexpr unsigned AskWarning = mb::YesNo | mb::IconWarning;
constexpr unsigned AskWarningNoFirst = mb::YesNo | mb::IconWarning | mb::DefButton2;

const std::initializer_list<QuestionEntry> Table = {
    {Question::StopInterBase, "StopInterBase", "Pytanie", AskQuestion,
     "Na komputerze wykryto działający serwer Interbase.\rProgram dokona próby zatrzymania.\rCzy kontynuować?"},
    {Question::StopInterBaseAndInstall, "StopInterBaseAndInstall", "Pytanie", AskQuestion,
     "Na komputerze wykryto działający serwer Interbase i brak zainstalowanego serwera Firebird.\r"
     "Program dokona próby zatrzymania serwera Interbase i instalacji Firebird.\rCzy kontynuować?"},
    {Question::StartFirebird, "StartFirebird", "Pytanie", AskQuestion,
     "Należy uruchomić serwer Firebird.\rProgram dokona próby uruchomienia.\rCzy kontynuować?"},
    {Question::InstallFirebird, "InstallFirebird", "Pytanie", AskQuestion,
     "Program zainstaluje serwer Firebird.\rCzy kontynuować?"},
    {Question::CloseRunningServer, "CloseRunningServer", "Uwaga", AskWarning,
     "Upewnij się, że żaden program nie korzysta z serwera %1.\rNastąpi bowiem TERAZ jego zamknięcie i należy "
     "ZAMKNĄĆ wszystkie programy\rkorzystające z tego serwera.\rCzy kontynuować zamknięcie serwera %1?"},
    {Question::RepairMode, "RepairMode", "Pytanie", AskQuestion, "Włączono tryp NAPRAWY\rCzy chcesz kontynuować?"},
    {Question::InstallerOnCd, "InstallerOnCd", "Pytanie", AskQuestion,
     "Serwer Firebird może być uruchomiony z płyty CD lub z internetu.\r"
     "Zaleca się instalację z płyty CD firmy Dalmor, gdyż przebiega ona szybciej.\r"
     "Czy płyta CD została umieszona w napędzie?"},
    {Question::DownloadInstaller, "DownloadInstaller", "Pytanie", AskQuestion,
     "Czy chcesz pobrać serwer Firebird z internetu?"},
    {Question::StartUnknownInstaller, "StartUnknownInstaller", "Pytanie", AskWarningNoFirst,
     "Plik \"%1\" nie jest instalatorem serwera Firebird znanym programowi: jego suma kontrolna SHA-256 jest inna "
     "niż oczekiwana.\rUruchomić mimo to?"},
    {Question::StartUncheckedInstaller, "StartUncheckedInstaller", "Pytanie", AskWarningNoFirst,
     "Plik \"%1\" nie jest instalatorem serwera Firebird znanym programowi: w programie brak sumy kontrolnej "
     "SHA-256, z którą można go porównać.\rUruchomić mimo to?"},
    {Question::OpenToLegacyClients, "OpenToLegacyClients", "Uwaga", AskWarningNoFirst,
     "Aplikacje dla Firebird 2.5 nie połączą się z serwerem %1.\rProgram może otworzyć dla nich serwer: %2\r"
     "To osłabia bezpieczeństwo serwera: nie będzie on wymagał szyfrowania połączeń i przyjmie także starszy, "
     "słabszy sposób sprawdzania haseł (Legacy_Auth).\rCzy otworzyć serwer dla aplikacji Firebird 2.5?"},
};
}  // namespace

const std::initializer_list<QuestionEntry>& Questions() { return Table; }

const QuestionEntry& EntryOf(Question question) {
    for (const QuestionEntry& entry : Table)
        if (entry.question == question) return entry;
    throw std::logic_error("a question missing from the table");
}

std::string QuestionText(Question question, std::initializer_list<std::string> arguments) {
    const std::vector<std::string> values(arguments);
    std::string text;
    for (const char* c = EntryOf(question).text; *c; ++c) {
        const std::size_t index = c[0] == '%' && c[1] >= '1' && c[1] <= '9' ? static_cast<std::size_t>(c[1] - '1')
                                                                            : values.size();
        if (index < values.size()) {
            text += values[index];
            ++c;
        } else {
            text += *c;
        }
    }
    return text;
}

int Ask(MessageBoxes& boxes, Question question, std::initializer_list<std::string> arguments) {
    const QuestionEntry& entry = EntryOf(question);
    return boxes.Ask(question, QuestionText(question, arguments), entry.caption, entry.flags);
}

void Answered(MessageBoxes& boxes, Question question, int answer, std::initializer_list<std::string> arguments) {
    const QuestionEntry& entry = EntryOf(question);
    boxes.Answered(question, QuestionText(question, arguments), entry.caption, entry.flags, answer);
}
