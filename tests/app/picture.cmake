# The PNG file of "Сохранить картинку".
movarex_test(test_picture SOURCES test_picture.cpp LIBS app)
