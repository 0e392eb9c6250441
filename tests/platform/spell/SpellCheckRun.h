#pragma once

#include "platform/spell/SpellChecker.h"

#include <QList>
#include <QString>

/// Checks `field` the way the program checks a text field: the result-code loop, the word
/// dialog at each misspelled word, the field updated from the checker after replacements.
/// Records every result code seen, in order.
struct SpellCheckRun
{
    QString field;
    QList<int> codes;
    bool finished = false;

    SpellCheckRun(SpellChecker &spell, const QString &text) : field(text)
    {
        spell.CheckText(field);
        int code = record(spell.ResultCode());
        while (code < 1) {
            if (code == SpellChecker::Finished) {
                finished = true;
                break;
            }
            if (code != -1 && code != -2) {
                code = record(spell.ResumeCheck());
                continue;
            }
            takeText(spell);
            spell.PopupWordMisspelled();
            code = record(spell.ResultCode());
            if (code > 0 || code == SpellChecker::Cancelled)
                break;
            takeText(spell);
            code = record(spell.ResumeCheck());
        }
        takeText(spell);
    }

private:
    int record(int code)
    {
        codes.append(code);
        return code;
    }

    void takeText(const SpellChecker &spell)
    {
        if (spell.ReplaceOccurred())
            field = spell.Text();
    }
};
