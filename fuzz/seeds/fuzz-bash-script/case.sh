case "$1" in
-i) exit 0 ;;
*) echo x | y ;;
esac
