# The checks the kernel-code tests share, on the disassembly of one form:
# asm (its instructions), formula (those outside the peak probe) and form
# (its name) set by the test; each failure named, and fail set.
fail=0
has() { printf '%s\n' "$asm" | grep -Eq "$1"; }
forbid() {
  if has "$1"; then
    echo "FAIL ($form): $2"
    printf '%s\n' "$asm" | grep -E "$1" | sort | uniq -c | head -5
    fail=1
  fi
}
require() { has "$1" || { echo "FAIL ($form): $2"; fail=1; }; }
# A subtraction of its own in a formula kernel of a fused form: a product
# that left the running sum unfused.
unfusedsub() {
  if printf '%s\n' "$formula" | grep -Eq "$1"; then
    echo "FAIL ($form): a subtraction left unfused in a formula kernel"
    printf '%s\n' "$formula" | grep -E "$1" | sort | uniq -c | head -5
    fail=1
  fi
}
