mkdir -p "/a/$1" 'b c' || exit 168
echo $HOME
