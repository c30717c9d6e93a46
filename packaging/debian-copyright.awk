# Writes the package's copyright file in Debian's machine-readable format
# from LICENSE, which holds the MIT licence (Debian's short name: Expat):
#   awk -v name=kordu -v contact="NAME <MAIL>" -v output=FILE \
#       -f debian-copyright.awk LICENSE
function fail(message) {
    printf "%s:%d: %s\n", FILENAME, FNR, message > "/dev/stderr"
    failed = 1
    exit 1
}

NR == 1 {
    if ($0 != "MIT License") fail("expected the MIT licence, titled \"MIT License\"")
    next
}
holder == "" {
    if ($0 == "") next
    if ($0 !~ /^Copyright \(c\) [0-9]/) fail("expected the \"Copyright (c) YEAR HOLDER\" line")
    holder = substr($0, length("Copyright (c) ") + 1)
    next
}
# The licence text, each line indented by one blank and a blank line written
# as " ."; blank lines before its first and after its last line are left out.
$0 == "" {
    if (lines) blanks++
    next
}
{
    for (; blanks; blanks--) text[++lines] = " ."
    text[++lines] = " " $0
}

END {
    if (failed) exit 1
    if (!lines) fail("the licence text is missing")
    print "Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/" > output
    print "Upstream-Name: " name > output
    print "Upstream-Contact: " contact > output
    print "" > output
    print "Files: *" > output
    print "Copyright: " holder > output
    print "License: Expat" > output
    for (i = 1; i <= lines; i++) print text[i] > output
    close(output)
}
