# What the layering checks' own tests share: a case writes a scratch tree from the caller's
# makeCleanTree, changes a few files and runs the check on it. Sourced; the caller sets `check`
# and `scratch` and defines makeCleanTree TREE, and ends with finishCases.

failures=0
caseNumber=0

# runCase DESCRIPTION EXPECTED_STATUS EXPECTED_OUTPUT [PATH CONTENT]...
# Writes each PATH with CONTENT over the clean tree; EXPECTED_OUTPUT "" expects no complaint.
runCase() {
    local description=$1 expectedStatus=$2 expectedOutput=$3
    shift 3
    caseNumber=$((caseNumber + 1))
    local tree="$scratch/case$caseNumber"
    makeCleanTree "$tree"
    while (($# >= 2)); do
        mkdir -p "$(dirname "$tree/$1")"
        printf '%s' "$2" >"$tree/$1"
        shift 2
    done
    local output status
    output=$(timeout 60 bash "$check" "$tree" 2>&1)
    status=$?
    if ((status != expectedStatus)); then
        echo "FAIL: $description: exit status $status, expected $expectedStatus"
        echo "$output" | sed 's/^/    /'
        failures=$((failures + 1))
    elif [[ -n $expectedOutput ]] && ! grep -qF -- "$expectedOutput" <<<"$output"; then
        echo "FAIL: $description: output lacks \"$expectedOutput\""
        echo "$output" | sed 's/^/    /'
        failures=$((failures + 1))
    else
        echo "ok: $description"
    fi
}

finishCases() {
    echo "$caseNumber cases, $failures failed"
    ((failures == 0))
}
