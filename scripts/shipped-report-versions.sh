#!/bin/sh
# Writes resources/reporting/shipped-versions.txt: the SHA-256 of every version of every report
# file that a build of the program has shipped, taken from the git history of
# resources/reporting and the files as they are now, one "<hash>  <file name>" a line. A report
# file beside a database that matches one of them is the program's own and is brought up to
# date at login; any other content is the company's and is kept. Run it after changing a report
# file (the ShippedReportVersions test reminds of it), and commit the list with the change.
set -eu
cd "$(git rev-parse --show-toplevel)"
folder=resources/reporting
list=$folder/shipped-versions.txt
{
    for commit in $(git log --format=%H -- "$folder"); do
        git ls-tree --name-only "$commit" "$folder/" | grep '\.rpt$' | while IFS= read -r path; do
            printf '%s  %s\n' "$(git show "$commit:$path" | sha256sum | cut -d' ' -f1)" \
                "$(basename "$path")"
        done
    done
    for path in "$folder"/*.rpt; do
        printf '%s  %s\n' "$(sha256sum <"$path" | cut -d' ' -f1)" "$(basename "$path")"
    done
} | LC_ALL=C sort -u -k2 -k1,1 >"$list"
echo "$(wc -l <"$list") shipped report versions in $list"
