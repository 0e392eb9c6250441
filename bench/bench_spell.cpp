// Compares the spelling checker with Hunspell's own check of the same words: a text of
// 10,000 words (about one in fifty misspelled, a few numbers, capitals and words with
// letters beyond ASCII) checked to its end with the starting options, against Hunspell's
// spell() on each of its words, split beforehand. Prints the ratio (target <= 1.3).

#include "platform/spell/HunspellDictionary.h"
#include "platform/spell/SpellChecker.h"
#include "platform/spell/WordSplitter.h"

#include <QFile>
#include <QRegularExpression>
#include <QStringList>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <hunspell.hxx>
#include <random>
#include <string>
#include <vector>

namespace {

constexpr int wordCount = 10000;

/// Plain words of the installed American dictionary.
QStringList vocabulary()
{
    QFile file(HunspellDictionary::folder() + "/en_US.dic");
    if (!file.open(QIODevice::ReadOnly))
        std::abort();
    QStringList words;
    for (const QByteArray &line : file.readAll().split('\n')) {
        const QString word = QString::fromUtf8(line.left(line.indexOf('/')));
        static const QRegularExpression plain("^[a-z]{2,12}$");
        if (plain.match(word).hasMatch())
            words.append(word);
    }
    return words;
}

/// Sentences of dictionary words with some misspellings, numbers, capitals and names.
QString makeText()
{
    const QStringList words = vocabulary();
    const QStringList names = {"Müller", "Zürich", "naïve", "café", "NASA", "ISO", "don't"};
    std::mt19937 random(19);
    const auto pick = [&](qsizetype size) { return qsizetype(random() % size); };
    QString text;
    int inSentence = 0;
    for (int n = 0; n < wordCount; ++n) {
        QString word;
        const int kind = int(random() % 100);
        if (kind < 2) {
            word = words[pick(words.size())];
            const qsizetype at = pick(word.size() - 1);
            std::swap(word[at], word[at + 1]);
        } else if (kind < 3) {
            word = QString::number(random() % 10000);
        } else if (kind < 4) {
            word = names[pick(names.size())];
        } else {
            word = words[pick(words.size())];
        }
        if (inSentence == 0)
            word[0] = word[0].toUpper();
        text += word;
        if (++inSentence > 8 + int(random() % 12)) {
            text += ". ";
            inSentence = 0;
        } else {
            text += random() % 10 == 0 ? ", " : " ";
        }
    }
    return text;
}

QString text;

void Check_Hunspell(benchmark::State &state)
{
    const QString folder = HunspellDictionary::folder();
    Hunspell hunspell((folder + "/en_US.aff").toUtf8().constData(),
                      (folder + "/en_US.dic").toUtf8().constData());
    std::vector<std::string> words;
    for (auto word = WordSplitter::next(text, 0); word;
         word = WordSplitter::next(text, word->start + word->length))
        words.push_back(text.mid(word->start, word->length).toStdString());
    if (words.size() != wordCount)
        std::abort();
    for (auto _ : state) {
        int wrong = 0;
        for (const std::string &word : words)
            wrong += !hunspell.spell(word);
        benchmark::DoNotOptimize(wrong);
    }
}

void Check_SpellChecker(benchmark::State &state)
{
    SpellChecker spell;
    spell.setStandardDictionary("american.vtd");
    for (auto _ : state) {
        spell.ClearCounts();
        spell.CheckText(text);
        while (spell.ResultCode() == SpellChecker::Misspelled)
            spell.ResumeCheck();
        if (spell.ResultCode() != SpellChecker::Finished || spell.WordCount() != wordCount)
            std::abort();
    }
    state.counters["misspelled"] = spell.ErrorCount();
}

/// Keeps the best processor time of each benchmark's repetitions (the machine may be
/// shared), to print their ratio after the console report.
class RatioReporter : public benchmark::ConsoleReporter
{
public:
    void ReportRuns(const std::vector<Run> &runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run &run : runs) {
            if (run.run_type != Run::RT_Iteration)
                continue;
            const auto [kept, added] =
                m_times.try_emplace(run.run_name.function_name, run.GetAdjustedCPUTime());
            kept->second = std::min(kept->second, run.GetAdjustedCPUTime());
        }
    }

    void printRatio() const
    {
        const double hunspell = m_times.at("Check_Hunspell");
        std::printf("Checking %d words: %.2f times Hunspell's own check, best of five "
                    "(target <= 1.3)\n",
                    wordCount, m_times.at("Check_SpellChecker") / hunspell);
    }

private:
    std::map<std::string, double> m_times;
};

} // namespace

int main(int argc, char **argv)
{
    benchmark::Initialize(&argc, argv);
    text = makeText();
    for (auto [name, function] :
         std::initializer_list<std::pair<const char *, void (*)(benchmark::State &)>>{
             {"Check_Hunspell", Check_Hunspell}, {"Check_SpellChecker", Check_SpellChecker}})
        benchmark::RegisterBenchmark(name, function)->Unit(benchmark::kMillisecond)->Repetitions(5);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.printRatio();
    benchmark::Shutdown();
    return 0;
}
