# Writes the package's changelog in Debian's format from CHANGELOG.md, whose
# versions are "## VERSION - YYYY-MM-DD" headings, newest first, each followed
# by "- " items whose further lines are indented by two blanks:
#   awk -v package=kordu -v version=0.1.0 -v maintainer="NAME <MAIL>" \
#       -v output=FILE -f debian-changelog.awk CHANGELOG.md
# The newest heading has to be the version being built, so that the package
# never ships a changelog that stops short of it.
function fail(message) {
    printf "%s:%d: %s\n", FILENAME, FNR, message > "/dev/stderr"
    failed = 1
    exit 1
}

# Debian's tools warn about changelog lines longer than 80 columns.
function emit(line) {
    if (length(line) > 80) fail("longer than 78 characters (80 with the changelog's indent)")
    print line > output
}

# 0 for Sunday (Sakamoto's rule for the Gregorian calendar).
function weekday(year, month, day,    offsets) {
    split("0 3 2 5 0 3 5 1 4 6 2 4", offsets, " ")
    if (month < 3) year--
    return (year + int(year / 4) - int(year / 100) + int(year / 400) + offsets[month] + day) % 7
}

function closeVersion() {
    if (!items) fail("version " heading " lists no change")
    emit("")
    emit(" -- " maintainer "  " date)
}

BEGIN {
    split("Sun Mon Tue Wed Thu Fri Sat", dayNames, " ")
    split("Jan Feb Mar Apr May Jun Jul Aug Sep Oct Nov Dec", monthNames, " ")
}

/^## / {
    if (split($0, field, " ") != 4 || field[3] != "-" ||
        field[4] !~ /^[0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9]$/)
        fail("expected \"## VERSION - YYYY-MM-DD\"")
    if (!versions && field[2] != version)
        fail("the newest version here is " field[2] ", the build's is " version)
    split(field[4], ymd, "-")
    year = ymd[1] + 0
    month = ymd[2] + 0
    day = ymd[3] + 0
    if (month < 1 || month > 12 || day < 1 || day > 31) fail("no such date: " field[4])
    if (versions) {
        closeVersion()
        emit("")
    }
    heading = field[2]
    date = sprintf("%s, %02d %s %d 00:00:00 +0000", dayNames[weekday(year, month, day) + 1], day,
                   monthNames[month], year)
    emit(package " (" heading ") unstable; urgency=medium")
    emit("")
    versions++
    items = 0
    next
}
!versions { next }  # the text above the first version
/^- / {
    emit("  * " substr($0, 3))
    items++
    next
}
/^  [^ ]/ && items {
    emit("    " substr($0, 3))
    next
}
/^$/ { next }
{ fail("expected an item (\"- \") or its next line (two blanks in front)") }

END {
    if (failed) exit 1
    if (!versions) fail("no version found")
    closeVersion()
    close(output)
}
